#pragma once

class AddController;
class KolvarAppDelegate;
class MainWindow;

// Makes the side ledgers' controllers beside the main window and puts their actions into its
// menu, where the window adopts them as the features of its buttons kassenBuchButton,
// inventoryButton, allowanceButton and uebersichtBuchButton (toolbar, segments, menu).
void installLedgersFeature(MainWindow &window, KolvarAppDelegate &delegate,
                           AddController &entries);
