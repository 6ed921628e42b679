#include "controls/titlecolorbutton.h"

TitleColorButton::TitleColorButton(const QColor &color, QWidget *parent)
    : QPushButton(parent)
{
    // Through the palette, so titles set later take the colour too.
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, color);
    setPalette(palette);
}
