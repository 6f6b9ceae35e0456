#include "core/records/periods.h"

#include "core/records/fields.h"

#include <QRegularExpression>
#include <QStringList>

namespace zentrova::records {

namespace {

// A term names its session by title; a reader may also meet the session embedded.
QString sessionTitleOf(const QJsonValue& session) {
    if (session.isObject())
        return session.toObject().value(QLatin1String("session")).toString();
    return session.isString() ? session.toString() : QString();
}

bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

SessionRecord sessionFromJson(const QJsonObject& r) {
    SessionRecord s;
    s.id = textOf(r, "_id");
    s.session = textOf(r, "session");
    s.openDate = textOf(r, "openDate");
    s.closeDate = textOf(r, "closeDate");
    s.status = statusOf(r.value(QLatin1String("status")));
    s.createdBy = r.value(QLatin1String("createdBy"));
    return s;
}

TermRecord termFromJson(const QJsonObject& r) {
    TermRecord t;
    t.id = textOf(r, "_id");
    t.term = textOf(r, "term");
    t.session = sessionTitleOf(r.value(QLatin1String("session")));
    t.openDate = textOf(r, "openDate");
    t.closeDate = textOf(r, "closeDate");
    t.status = statusOf(r.value(QLatin1String("status")));
    t.createdBy = r.value(QLatin1String("createdBy"));
    return t;
}

SectionRecord sectionFromJson(const QJsonObject& r) {
    SectionRecord s;
    s.id = textOf(r, "_id");
    s.name = textOf(r, "name");
    s.status = statusOf(r.value(QLatin1String("status")));
    s.createdBy = r.value(QLatin1String("createdBy"));
    s.createdAt = textOf(r, "createdAt");
    return s;
}

QList<SessionRecord> sessionsFrom(const QJsonArray& list) {
    return recordsFrom<SessionRecord>(list, sessionFromJson);
}

QList<TermRecord> termsFrom(const QJsonArray& list) {
    return recordsFrom<TermRecord>(list, termFromJson);
}

QList<SectionRecord> sectionsFrom(const QJsonArray& list) {
    return recordsFrom<SectionRecord>(list, sectionFromJson);
}

QString termWithSession(const TermRecord& term) {
    const QString label = termLabel(term.term);
    return term.session.isEmpty() ? label : label + QStringLiteral(" \u00b7 ") + term.session;
}

QString sectionCode(const QString& name) {
    QString code;
    for (const QString& piece : name.split(u' ')) {
        if (!piece.isEmpty() && isAsciiLetter(piece.front()))
            code += piece.front();
    }
    code = code.left(4).toUpper();
    return code.isEmpty() ? name.left(3).toUpper() : code;
}

bool isValidSessionTitle(const QString& title) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}/[0-9]{4}$"));
    return pattern.match(title).hasMatch();
}

} // namespace zentrova::records
