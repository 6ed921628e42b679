#pragma once

#include "controls/titlecolorbutton.h"

// A push button with a grey title.
class QXGrayNormalButton : public TitleColorButton
{
public:
    explicit QXGrayNormalButton(QWidget *parent = nullptr)
        : TitleColorButton(QColor::fromRgbF(0.325f, 0.325f, 0.325f, 0.975f), parent)
    {}
};
