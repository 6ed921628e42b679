#pragma once

class AddController;
struct AttachmentsFeature;
class KolvarAppDelegate;
class MainWindow;
class Settings;

// Puts every feature beside the main window, as the program's start and the tests of the whole
// program both need it; returns the entries' controller (owned by the window).
AddController *installProgram(MainWindow &window, KolvarAppDelegate &delegate, Settings &settings);

// Lets the entries' year and period windows refresh the attachment lists, and a new entry that is
// cancelled take its attachment copy with it.
void connectAttachments(AddController &entries, const AttachmentsFeature &attachments);
