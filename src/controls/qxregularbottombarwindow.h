#pragma once

#include "controls/qxbottombarwindow.h"

// A window with a bottom bar 34 points high.
class QXRegularBottomBarWindow : public QXBottomBarWindow
{
public:
    explicit QXRegularBottomBarWindow(QWidget *parent = nullptr)
        : QXBottomBarWindow(34, parent)
    {}
};
