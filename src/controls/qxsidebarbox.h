#pragma once

#include "controls/texturedgradientbox.h"

// The sidebar's background: light grey, slightly lighter and more transparent at the top.
class QXSidebarBox : public TexturedGradientBox
{
public:
    explicit QXSidebarBox(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.92f, 0.92f, 0.92f), QColor::fromRgbF(0.91f, 0.91f, 0.91f, 0.9f), false, 0.025, parent)
    {}
};
