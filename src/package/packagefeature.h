#pragma once

class ControllerTree;
class FeatureHost;
class JournalController;
class PackageController;
class Settings;

// Lets the year journal window's package button start the package and show its runs.
void attachPackageToJournal(PackageController &package, JournalController &journal);

// Puts the tax-adviser package into the program, started by the window's
// "steuerberaterButton" action.
PackageController *installPackageFeature(FeatureHost &host, ControllerTree &controllers,
                                         Settings &settings, JournalController *journal);
