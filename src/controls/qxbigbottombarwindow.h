#pragma once

#include "controls/qxbottombarwindow.h"

// A window with a bottom bar 40 points high.
class QXBigBottomBarWindow : public QXBottomBarWindow
{
public:
    explicit QXBigBottomBarWindow(QWidget *parent = nullptr)
        : QXBottomBarWindow(40, parent)
    {}
};
