#pragma once

class AddController;
class ExportController;
class KolvarAppDelegate;
class MainWindow;
class StatementController;

// Puts the period export into the program: its controller beside the main window, the action
// "exportButton" in the window's menu and toolbar, and the entries controller forwarding the
// sheet's actions to it; the statement controller makes the statement and overview it copies.
ExportController *installExportFeature(MainWindow &window, KolvarAppDelegate &delegate,
                                       AddController &entries, StatementController *statement);
