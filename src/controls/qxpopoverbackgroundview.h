#pragma once

#include "controls/texturedgradientbox.h"

// A plain white popover background, without grain.
class QXPopoverBackgroundView : public TexturedGradientBox
{
public:
    explicit QXPopoverBackgroundView(QWidget *parent = nullptr)
        : TexturedGradientBox(QColor(Qt::white), QColor(Qt::white), false, 0, parent)
    {}
};
