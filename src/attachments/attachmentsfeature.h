#pragma once

#include <QString>

class FeatureHost;
class KolvarAppDelegate;
class MyObjectDatei;
class MyObjectFile;

// Setting (bool): the attachment panel was open when the main window was last closed.
inline const QString attachmentPanelShownKey = QStringLiteral("attachmentPanelShown");

// The controllers the attachments feature puts beside the main window: the selected entry's
// attachment and the lists of the selected period and year.
struct AttachmentsFeature
{
    MyObjectDatei *entry = nullptr;
    MyObjectFile *periodFiles = nullptr;
    MyObjectFile *yearFiles = nullptr;
};

// Puts the attachments into the program: the panel of the selected entry beside the main
// window, the attachment windows of the selected period and year, scanning, and their menu.
AttachmentsFeature installAttachmentsFeature(FeatureHost &host, KolvarAppDelegate &delegate);
