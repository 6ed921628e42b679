#pragma once

#include <QMainWindow>

// The main window; it holds the client, year, period and entry lists.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
