#pragma once

class ControllerTree;
class JournalController;
class MainWindow;
class Settings;

// Puts the year journal into the program: its controller beside the main window, its two
// actions (the year reports and the search) in the window's menu and toolbar.
JournalController *installJournalFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings);
