#pragma once

#include <functional>

class ControllerTree;
class FeatureHost;
class QWidget;
class Settings;

// Puts the custom reports into the program: the window opens from the main window's
// "Eigene Berichte" feature action.
void installReportsFeature(FeatureHost &host, ControllerTree &controllers, Settings &settings);

// What the action does: gathers every entry of the client's years (their dates read a slice per
// turn of the event loop, the rest a long job of `mainWindow`) and opens a fresh custom reports
// window beside `mainWindow`, in place of the one opened before. A stopped gathering opens none;
// a second call while one gathers is ignored.
void openCustomReports(QWidget *mainWindow, ControllerTree &controllers, Settings &settings,
                       std::function<void()> showManual);
