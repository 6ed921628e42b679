#pragma once

class AddController;
class KolvarAppDelegate;
class MainWindow;

// Puts years, periods, entries and the client's lists into the main window: the "Buchungen"
// menu and toolbar, the double clicks of the tables, row drag and drop of the years and periods,
// and the lists window under "Einstellungen". The controller lives as long as the window.
AddController *installEntriesFeature(MainWindow &window, KolvarAppDelegate &delegate);
