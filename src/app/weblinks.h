#pragma once

#include <QString>
#include <QUrl>

class Settings;

// The product's web pages, under the one base address of the setting `webBaseURL`.
namespace WebLinks {

// The base address when it is an http or https address with a host; otherwise invalid.
QUrl baseUrl(const Settings &settings);
// The page at `path` ("/videos/") under the base; invalid without a base.
QUrl pageUrl(const Settings &settings, const QString &path);
// Tells the user that no web address is set up.
void alertNoAddress();
// Opens the page in the browser, or says that there is no address. False when nothing opened.
bool openPage(const Settings &settings, const QString &path);

} // namespace WebLinks
