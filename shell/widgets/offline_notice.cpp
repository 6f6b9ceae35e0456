/*
 * Builds the offline sentence from a cache time and shows it in a waiting-toned banner that starts
 * hidden.
 */
#include "shell/widgets/offline_notice.h"

#include <QLocale>

namespace zentrova {

QString offlineNoticeText(const QDateTime& cachedAt) {
    // An invalid time, such as the default QDateTime of setNotice, reads "earlier"; a valid one is
    // converted first, so a UTC stamp shows as local time.
    const QString when =
        cachedAt.isValid()
            ? QStringLiteral("at ") + QLocale().toString(cachedAt.toLocalTime(), QLocale::ShortFormat)
            : QStringLiteral("earlier");
    return QStringLiteral("You're offline. Showing data saved ") + when +
           QStringLiteral("; changes sync when you're back online.");
}

OfflineNotice::OfflineNotice(QWidget* parent)
    : Banner(Tone::Waiting, QStringLiteral("wifi-off"), {}, parent) {
    setVisible(false);
}

void OfflineNotice::setNotice(bool shown, const QDateTime& cachedAt) {
    setText(shown ? offlineNoticeText(cachedAt) : QString());
    setVisible(shown);
}

} // namespace zentrova
