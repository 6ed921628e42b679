#pragma once

class ControllerTree;
class JournalController;
class MainWindow;
class PackageController;
class Settings;

// Puts the tax-adviser package into the program, started by the window's
// "steuerberaterButton" action.
PackageController *installPackageFeature(MainWindow &window, ControllerTree &controllers,
                                         Settings &settings, JournalController *journal);
