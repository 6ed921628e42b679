/*
 * Passes the same colour for both colour arguments, so no shading can arise between them.
 */
#pragma once

#include "controls/texturedgradientbox.h"

// A flat light grey sidebar background.
class QXDarkMonoSidebarBox : public TexturedGradientBox
{
public:
    explicit QXDarkMonoSidebarBox(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor::fromRgbF(0.935f, 0.931f, 0.935f), QColor::fromRgbF(0.935f, 0.931f, 0.935f), false, 0.005, parent)
    {}
};
