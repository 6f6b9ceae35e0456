#include "core/credentials.h"

#include "core/csv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace zentrova {

namespace {

// Text of a scalar field; identifiers sometimes arrive as numbers.
QString rawTextOf(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers as digits while a double holds them exactly (and the cast is defined).
        return std::floor(d) == d && std::fabs(d) <= 9007199254740992.0
                   ? QString::number(static_cast<qint64>(d))
                   : QString::number(d);
    }
    return {};
}

// Names and logins are shown and compared without stray spaces; passwords are kept exactly.
QString textOf(const QJsonValue& v) {
    return rawTextOf(v).trimmed();
}

// The first non-empty text among the named fields of `o`.
QString firstText(const QJsonObject& o, std::initializer_list<const char*> keys) {
    // The order of the keys is their priority, and a field holding only spaces is passed over
    // because textOf trims it.
    for (const char* key : keys) {
        const QString t = textOf(o.value(QLatin1String(key)));
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// JavaScript truthiness, which is how the service's `emailSent` flags are meant.
bool truthy(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble() != 0 && !std::isnan(v.toDouble());
    case QJsonValue::String:
        // Any non-empty text counts, so even "false" is true here.
        return !v.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

QString personName(const QJsonObject& p) {
    QStringList parts;
    const QString first = textOf(p.value(QLatin1String("firstName")));
    const QString middle = firstText(p, {"middleName", "otherName"});
    const QString last = firstText(p, {"surname", "lastName"});
    for (const QString& part : {first, middle, last}) {
        // Skipping empty parts keeps the join from leaving double spaces: "Ada", "" and "Obi" give
        // "Ada Obi".
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u' ');
}

} // namespace

QList<HandoverRow> extractCredentials(const QJsonValue& answer, const CredentialFallback& fallback) {
    QList<HandoverRow> rows;
    if (!answer.isObject())
        return rows;
    const QJsonObject body = answer.toObject();

    const QJsonValue list = body.value(QLatin1String("credentials"));
    // A credentials array settles the result alone, even when it is empty: the single-person
    // fields and the fallback are then not used.
    if (list.isArray()) {
        for (const QJsonValue& item : list.toArray()) {
            // An item that is not an object becomes an empty one, has no password and is skipped.
            const QJsonObject e = item.toObject();
            const QString password = rawTextOf(e.value(QLatin1String("temporaryPassword")));
            if (password.isEmpty())
                continue;
            rows.append({textOf(e.value(QLatin1String("name"))),
                         firstText(e, {"registrationNumber", "staffId", "email"}), password,
                         truthy(e.value(QLatin1String("emailSent")))});
        }
        return rows;
    }

    const QString password = rawTextOf(body.value(QLatin1String("temporaryPassword")));
    if (password.isEmpty())
        return rows;
    QJsonObject person = body.value(QLatin1String("staff")).toObject();
    // Reached when staff is missing, empty or not an object. If student is no better, the name and
    // login both come from the fallback.
    if (person.isEmpty())
        person = body.value(QLatin1String("student")).toObject();
    QString name = personName(person);
    if (name.isEmpty())
        name = fallback.name.trimmed();
    // Here the e-mail outranks the staff id, the reverse of the list entries above. Name and login
    // fall back separately, so one can come from the answer and the other from the caller.
    QString login = firstText(person, {"registrationNumber", "email", "staffId"});
    if (login.isEmpty())
        login = fallback.login.trimmed();
    rows.append({name, login, password, truthy(body.value(QLatin1String("emailSent")))});
    return rows;
}

QString credentialsClipboardText(const QList<HandoverRow>& rows) {
    QStringList lines;
    for (const HandoverRow& r : rows)
        lines << r.name + u'\t' + r.login + u'\t' + r.temporaryPassword;
    return lines.join(u'\n');
}

QString credentialsCsv(const QList<HandoverRow>& rows, const QString& loginLabel) {
    QStringList lines;
    lines << csv::line({csv::field(QStringLiteral("Name")), csv::field(loginLabel),
                        csv::field(QStringLiteral("Temporary password")),
                        csv::field(QStringLiteral("Emailed"))});
    // Names and logins come from people and files; the password is the service's and typed back exactly.
    for (const HandoverRow& r : rows)
        lines << csv::line({csv::field(r.name), csv::field(r.login),
                            csv::field(r.temporaryPassword, csv::Guard::Verbatim),
                            csv::field(r.emailSent ? QStringLiteral("yes") : QStringLiteral("no"))});
    return lines.join(u'\n');
}

ResetHandover resetHandover(const QJsonValue& answer, const CredentialFallback& fallback) {
    ResetHandover out;
    out.rows = extractCredentials(answer, fallback);
    if (out.rows.isEmpty()) {
        // An answer that is not an object, or a message that is not text, reads as empty and so
        // gets the default wording.
        const QString said = answer.toObject().value(QLatin1String("message")).toString();
        out.notice = said.isEmpty() ? QStringLiteral("Password reset.") : said;
    }
    return out;
}

QString credentialsCsvFileName() {
    return QStringLiteral("zentrova-sign-in-details.csv");
}

} // namespace zentrova
