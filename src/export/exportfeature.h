#pragma once

class ExportController;
class FeatureHost;
class KolvarAppDelegate;
class StatementController;

// Puts the period export into the program: its controller beside the main window and the action
// "exportButton" in the window's menu and toolbar; the statement controller makes the statement
// and overview it copies. The entries controller forwards the sheet's actions to what it returns.
ExportController *installExportFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                                       StatementController *statement);
