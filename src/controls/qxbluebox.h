#pragma once

#include "controls/texturedgradientbox.h"

// A light grey panel, darker at its top, with a stronger grain.
class QXBlueBox : public TexturedGradientBox
{
public:
    explicit QXBlueBox(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.898f, 0.898f, 0.898f), QColor::fromRgbF(0.953f, 0.953f, 0.953f), true, 0.035, parent)
    {}
};
