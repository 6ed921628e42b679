#pragma once

class KolvarAppDelegate;
class MainWindow;

// Puts the attachments into the program: the panel of the selected entry beside the main
// window, the attachment windows of the selected period and year, scanning, and their menu.
void installAttachmentsFeature(MainWindow &window, KolvarAppDelegate &delegate);
