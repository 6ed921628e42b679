#pragma once

class ControllerTree;
class MainWindow;
class Settings;

// Puts the custom reports into the program: the window opens from the main window's
// "Eigene Berichte" feature action.
void installReportsFeature(MainWindow &window, ControllerTree &controllers, Settings &settings);
