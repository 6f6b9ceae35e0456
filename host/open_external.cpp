/*
 * Decides which URLs may leave the program and passes those to the desktop's handler; link clicks
 * in labels and text browsers take the same path.
 */
#include "host/open_external.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTextBrowser>

namespace zentrova {

// The scheme alone is not enough: a web link needs a host, and mailto or tel needs something after
// the colon.
bool isExternallyOpenable(const QUrl& url) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
        return !url.path().isEmpty();
    return false;
}

bool openExternal(const QUrl& url) {
    if (!isExternallyOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void routeLinksExternally(QLabel* label) {
    label->setOpenExternalLinks(false);
    // Strict parsing turns a malformed link into an invalid URL, which is then refused instead of
    // repaired.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& link) { openExternal(QUrl(link, QUrl::StrictMode)); });
}

void routeLinksExternally(QTextBrowser* browser) {
    // Otherwise the browser would load the clicked link into itself.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [](const QUrl& url) { openExternal(url); });
}

} // namespace zentrova
