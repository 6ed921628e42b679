#pragma once

#include "controls/titlecolorbutton.h"

// A push button with a red title.
class QXRedNormalButton : public TitleColorButton
{
public:
    explicit QXRedNormalButton(QWidget *parent = nullptr)
        : TitleColorButton(QColor::fromRgbF(0.973f, 0.137f, 0.173f), parent)
    {}
};
