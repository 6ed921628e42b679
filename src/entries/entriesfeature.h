#pragma once

class AddController;
class FeatureHost;
class KolvarAppDelegate;

// What the entries add to the main window beside the shell's wiring: the list commands, the sort
// menu and colouring switch of the entries table in the "Buchungen" menu, row drag and drop of
// the years and periods, and editing of a record just added in the preferences' list panes.
void installEntriesFeature(FeatureHost &host, KolvarAppDelegate &delegate,
                           AddController &entries);
