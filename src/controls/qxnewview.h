/*
 * Gives TexturedGradientBox equal colours at both ends, with 0.655 for the alpha as well as for
 * the three channels.
 */
#pragma once

#include "controls/texturedgradientbox.h"

// A flat grey, partly transparent panel.
class QXNewView : public TexturedGradientBox
{
public:
    explicit QXNewView(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.655f, 0.655f, 0.655f, 0.655f), QColor::fromRgbF(0.655f, 0.655f, 0.655f, 0.655f), false, 0.005, parent)
    {}
};
