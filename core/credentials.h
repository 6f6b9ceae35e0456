#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova {

// One person's new sign-in details, shown once in the hand-over dialog.
struct HandoverRow {
    QString name;
    QString login; // registration number, staff id or e-mail address
    QString temporaryPassword;
    bool emailSent = false;

    friend bool operator==(const HandoverRow&, const HandoverRow&) = default;
};

// What the caller already knows about the person when the answer leaves it out.
struct CredentialFallback {
    QString name;
    QString login;
};

// Turns a service answer (a `credentials` list, or one `temporaryPassword` for a `staff` or `student`)
// into hand-over rows. Entries without a temporary password give no row.
QList<HandoverRow> extractCredentials(const QJsonValue& answer, const CredentialFallback& fallback = {});

// What a password reset's answer gives the person: the new sign-in details to hand over, or else the
// service's own words ("Password reset." when it said nothing).
struct ResetHandover {
    QList<HandoverRow> rows;
    QString notice; // set only when there are no rows
};
ResetHandover resetHandover(const QJsonValue& answer, const CredentialFallback& fallback);

// Lines of name, tab, login, tab, temporary password, joined by line feeds.
QString credentialsClipboardText(const QList<HandoverRow>& rows);

// The sign-in details file: a header line and one line per row, every field quoted, comma separated,
// lines joined by line feeds, no byte-order mark and no final line feed.
QString credentialsCsv(const QList<HandoverRow>& rows, const QString& loginLabel);

// Name the save dialog suggests for the file above.
QString credentialsCsvFileName();

} // namespace zentrova
