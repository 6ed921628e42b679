#pragma once

#include "controls/texturedgradientbox.h"

// A blue-grey panel, darker at its top.
class QXBlueGradientBox : public TexturedGradientBox
{
public:
    explicit QXBlueGradientBox(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.757f, 0.765f, 0.776f), QColor::fromRgbF(0.949f, 0.953f, 0.961f), true, 0.025, parent)
    {}
};
