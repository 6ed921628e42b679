/*
 * Gives TexturedGradientBox equal colours at both ends; their alpha of 0.7 lets what lies behind
 * the panel show through.
 */
#pragma once

#include "controls/texturedgradientbox.h"

// A nearly white, partly transparent panel.
class QXLightBackgroundBox : public TexturedGradientBox
{
public:
    explicit QXLightBackgroundBox(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.984f, 0.984f, 0.984f, 0.7f), QColor::fromRgbF(0.984f, 0.984f, 0.984f, 0.7f), false, 0.025, parent)
    {}
};
