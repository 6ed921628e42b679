#pragma once

class AddController;
class FeatureHost;
class KolvarAppDelegate;

// Makes the side ledgers' controllers beside the main window and puts their actions into its
// menu, where the window adopts them as the features of its buttons kassenBuchButton,
// inventoryButton, allowanceButton and uebersichtBuchButton (toolbar, segments, menu).
void installLedgersFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                           AddController &entries);
