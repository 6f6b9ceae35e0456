#include "shell/update/update_texts.h"

namespace zentrova::update_text {

using Status = UpdaterStore::Status;

QString sizeText(qint64 bytes) {
    // Negative counts are shown as nothing too.
    if (bytes <= 0)
        return QStringLiteral("0 B");
    static const char* const units[] = {"B", "KB", "MB", "GB"};
    // Whole steps of 1024 found by integers: a floating log lands just under 2 for 1024² and calls it KB.
    int k = 0;
    qint64 step = 1;
    // 1536 bytes passes 1024 once, giving step 1024 and "KB", and then stops below 1024². The
    // limit of 3 keeps k inside units, so larger counts stay in GB: 1024⁴ bytes reads "1024 GB".
    while (k < 3 && bytes >= step * 1024) {
        step *= 1024;
        ++k;
    }
    // Rounding comes after the unit is chosen, so one byte short of 1024² reads "1024 KB", not "1
    // MB".
    QString number = QString::number(double(bytes) / double(step), 'f', 1);
    if (number.endsWith(QLatin1String(".0")))
        number.chop(2);
    return number + u' ' + QLatin1String(units[k]);
}

QString title(Status status) {
    switch (status) {
    case Status::Error:
        return QStringLiteral("Update Error");
    case Status::Downloaded:
        return QStringLiteral("Update Ready to Install");
    case Status::Downloading:
        return QStringLiteral("Downloading Zentrova Update...");
    default:
        return QStringLiteral("New Update Available");
    }
}

QString iconName(Status status) {
    switch (status) {
    case Status::Error:
        return QStringLiteral("alert-circle");
    case Status::Downloaded:
        return QStringLiteral("check-circle");
    case Status::Downloading:
        return QStringLiteral("refresh-cw");
    default:
        return QStringLiteral("sparkles");
    }
}

QString versionLine(const UpdaterStore::State& state) {
    // The version is read only after updateInfo is known to be set. The empty result makes the
    // dialog hide the line.
    if (!state.updateInfo || state.updateInfo->version.isEmpty())
        return {};
    QString line = QStringLiteral("Zentrova Desktop v") + state.updateInfo->version;
    if (!state.updateInfo->date.isEmpty())
        line += QStringLiteral(" • Released ") + state.updateInfo->date;
    return line;
}

QString errorLead() {
    return QStringLiteral("Failed to complete update:");
}

QString errorText(const UpdaterStore::State& state) {
    // A message that is missing and one that is empty both give the standard text, so the lead-in
    // never stands alone.
    if (state.errorMessage && !state.errorMessage->isEmpty())
        return *state.errorMessage;
    return QStringLiteral("Unable to download update package. Please check your network connection.");
}

QString progressText(const UpdaterStore::State& state) {
    // The last '%' has no digit after it, so arg() leaves it alone: 42 gives "Progress: 42%".
    return QStringLiteral("Progress: %1%").arg(state.downloadProgress);
}

QString sizeProgressText(const UpdaterStore::State& state) {
    // A total of zero or less counts as unknown.
    if (state.totalBytes > 0)
        return sizeText(state.downloadedBytes) + QStringLiteral(" / ") + sizeText(state.totalBytes);
    return sizeText(state.downloadedBytes);
}

QString downloadingNote() {
    return QStringLiteral("Zentrova is downloading and preparing the update. Please keep the app open.");
}

QString verifiedTitle() {
    return QStringLiteral("Verification Successful");
}

// The ampersand is escaped because this is rich text. The name in quotes must match what
// buttonText() gives for Relaunch.
QString verifiedText() {
    return QStringLiteral(
        "The new version has been downloaded and verified. Click <b>\"Relaunch &amp; Apply\"</b> "
        "below to restart Zentrova with the new update installed.");
}

QString notesHeading() {
    return QStringLiteral("What's New in this Release:");
}

QString notesBadge() {
    return QStringLiteral("Seamless Upgrade");
}

QStringList defaultNotes() {
    return {QStringLiteral("• Continuous Assessment enhancements with 2 CA and 3 CA options"),
            QStringLiteral("• Comprehensive pagination controls across all tables"),
            QStringLiteral("• Enhanced offline sync and security improvements")};
}

QString releaseNotes(const UpdaterStore::State& state) {
    if (state.updateInfo && !state.updateInfo->body.isEmpty())
        return state.updateInfo->body;
    // One line each, to suit the plain text box that shows them.
    return defaultNotes().join(u'\n');
}

QString seamlessNote() {
    return QStringLiteral(
        "The update will download and apply automatically without requiring you to uninstall the app.");
}

QString installNote(const QString& deferredNote) {
    return deferredNote.isEmpty() ? seamlessNote() : deferredNote;
}

QList<Button> buttons(Status status, bool installDeferred) {
    QList<Button> shown = buttons(status);
    if (installDeferred)
        shown.removeAll(Button::UpdateNow);
    return shown;
}

// render() uses the list to decide which buttons are visible and which one is the default.
QList<Button> buttons(Status status) {
    switch (status) {
    case Status::Downloading:
        return {Button::Installing};
    case Status::Error:
        return {Button::Later, Button::RetryCheck};
    case Status::Downloaded:
        return {Button::Close, Button::Relaunch};
    default:
        return {Button::Later, Button::UpdateNow};
    }
}

// Labels are plain text with a single '&'; the dialog doubles it for drawing. The switch has no
// default, so a compiler can warn about a button without a label.
QString buttonText(Button button, const UpdaterStore::State& state) {
    switch (button) {
    case Button::Close:
        return QStringLiteral("Close");
    case Button::Later:
        return QStringLiteral("Later");
    case Button::RetryCheck:
        return QStringLiteral("Retry Check");
    case Button::Relaunch:
        return QStringLiteral("Relaunch & Apply");
    case Button::Installing:
        return QStringLiteral("Installing... %1%").arg(state.downloadProgress);
    case Button::UpdateNow:
        return QStringLiteral("Update Now");
    }
    return {};
}

bool canClose(Status status) {
    // Decides both whether the × is shown and whether Escape works.
    return status != Status::Downloading;
}

} // namespace zentrova::update_text
