#pragma once

class ControllerTree;
class FeatureHost;
class JournalController;
class Settings;

// Puts the year journal into the program: its controller beside the main window, started by the
// window's "Berichte" and "Suche" feature actions.
JournalController *installJournalFeature(FeatureHost &host, ControllerTree &controllers,
                                         Settings &settings);
