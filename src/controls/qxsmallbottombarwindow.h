#pragma once

#include "controls/qxbottombarwindow.h"

// A window with a bottom bar 24 points high.
class QXSmallBottomBarWindow : public QXBottomBarWindow
{
public:
    explicit QXSmallBottomBarWindow(QWidget *parent = nullptr)
        : QXBottomBarWindow(24, parent)
    {}
};
