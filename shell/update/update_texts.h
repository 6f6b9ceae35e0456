#pragma once

#include "core/updater_store.h"

#include <QString>
#include <QStringList>

namespace zentrova::update_text {

// "0 B" for nothing; else the count in the largest unit it reaches, one decimal, ".0" dropped: "1.5 KB", "2
// MB".
QString sizeText(qint64 bytes);

QString title(UpdaterStore::Status status);
// Icon name of the title tile; the downloading one spins.
QString iconName(UpdaterStore::Status status);

// "Zentrova Desktop v1.2.0 • Released 3/1/25"; empty without a version.
QString versionLine(const UpdaterStore::State& state);

// The error body after the bold lead-in "Failed to complete update:".
QString errorLead();
QString errorText(const UpdaterStore::State& state);

// Downloading: "Progress: 42%" and "1.5 KB / 2 MB" (only the downloaded size while the total is unknown).
QString progressText(const UpdaterStore::State& state);
QString sizeProgressText(const UpdaterStore::State& state);
QString downloadingNote();

QString verifiedTitle();
// Rich text: the quoted button name in bold.
QString verifiedText();

QString notesHeading();
QString notesBadge();
// The release notes, or the three standing lines when the release has none.
QString releaseNotes(const UpdaterStore::State& state);
QStringList defaultNotes();
QString seamlessNote();
// Under the notes: the seamless note, or how the package manager installs the release.
QString installNote(const QString& deferredNote);

// The footer, left to right.
enum class Button { Close, Later, RetryCheck, Relaunch, Installing, UpdateNow };
QList<Button> buttons(UpdaterStore::Status status);
// A package manager installs this copy: an offered release has no "Update Now".
QList<Button> buttons(UpdaterStore::Status status, bool installDeferred);
QString buttonText(Button button, const UpdaterStore::State& state);

// The notice can be dismissed (×, "Later", "Close", Escape) in every state but downloading.
bool canClose(UpdaterStore::Status status);

} // namespace zentrova::update_text
