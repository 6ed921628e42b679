#pragma once

class AddController;
class KolvarAppDelegate;
class MainWindow;
class Settings;

// Puts every feature beside the main window, as the program's start and the tests of the whole
// program both need it; returns the entries' controller (owned by the window).
AddController *installProgram(MainWindow &window, KolvarAppDelegate &delegate, Settings &settings);
