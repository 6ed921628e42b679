#pragma once

#include "controls/titlecolorbutton.h"

// A push button with a bold blue title (bold system font, 13 points).
class QXBoldBlueButton : public TitleColorButton
{
public:
    explicit QXBoldBlueButton(QWidget *parent = nullptr)
        : TitleColorButton(QColor::fromRgbF(0.173f, 0.498f, 0.957f), parent)
    {
        QFont font = this->font();
        font.setPointSize(13);
        font.setBold(true);
        setFont(font);
    }
};
