#pragma once

#include "controls/titlecolorbutton.h"

// A push button with a green title.
class QXGreenNormalButton : public TitleColorButton
{
public:
    explicit QXGreenNormalButton(QWidget *parent = nullptr)
        : TitleColorButton(QColor::fromRgbF(0.282f, 0.676f, 0.041f), parent)
    {}
};
