#pragma once

class ControllerTree;
class JournalController;
class MainWindow;
class Settings;

// Puts the year journal into the program: its controller beside the main window, started by the
// window's "Berichte" and "Suche" feature actions.
JournalController *installJournalFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings);
