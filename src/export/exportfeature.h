#pragma once

class AddController;
class ExportController;
class KolvarAppDelegate;
class MainWindow;

// Puts the period export into the program: its controller beside the main window, the action
// "exportButton" in the window's menu and toolbar, and the entries controller forwarding the
// sheet's actions to it.
ExportController *installExportFeature(MainWindow &window, KolvarAppDelegate &delegate,
                                       AddController &entries);
