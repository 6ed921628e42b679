#pragma once

class AddController;
class KolvarAppDelegate;
class MainWindow;

// Makes the side ledgers' controllers beside the main window and puts their actions into its
// menu: kassenBuchButton, inventoryButton, allowanceButton and uebersichtBuchButton.
void installLedgersFeature(MainWindow &window, KolvarAppDelegate &delegate,
                           AddController &entries);
