#pragma once

class AddController;
class KolvarAppDelegate;
class MainWindow;

// Connects the entries' features to the main window's feature actions, menus and views, and the
// start-up's panels to the shell. Called once, before the start-up runs.
void installShell(MainWindow &window, KolvarAppDelegate &delegate, AddController &entries);
// After the start-up: the welcome sheet, when it is due.
void startShell(MainWindow &window);
