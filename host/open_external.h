#pragma once

#include <QUrl>

class QLabel;
class QTextBrowser;

namespace zentrova {

// Only web, mail and telephone links leave the program; anything else (file:, custom schemes) is refused.
bool isExternallyOpenable(const QUrl& url);

// Opens the URL with the system's handler (the browser for web links). False when refused or it failed.
bool openExternal(const QUrl& url);

// Routes a widget's link clicks through openExternal instead of letting Qt open them.
void routeLinksExternally(QLabel* label);
void routeLinksExternally(QTextBrowser* browser);

} // namespace zentrova
