#pragma once

#include <QPushButton>

// A push button whose title, whatever it is set to, takes one colour (and optionally a font).
class TitleColorButton : public QPushButton
{
    Q_OBJECT

public:
    TitleColorButton(const QColor &color, QWidget *parent = nullptr);
};
