#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zentrova::service {

class Call;
class Db;

// Looks up the records that answers embed (a class inside a student, a session inside a fee schedule, ...).
// Each collection is read once per answer and kept by id.
class Embeds {
public:
    Embeds(Db& db, const QString& school);
    explicit Embeds(const Call& call);

    // The stored record, or nullptr when there is none with that id.
    const QJsonObject* record(const QString& collection, const QString& id);
    const QHash<QString, QJsonObject>& table(const QString& collection);

    QJsonValue session(const QString& id);  // { _id, session }
    QJsonValue term(const QString& id);     // { _id, term, session }
    QJsonValue section(const QString& id);  // { _id, name }
    QJsonValue classArm(const QString& id); // { _id, code, subclass }
    QJsonValue subject(const QString& id);  // { _id, subjectName, subjectCode }
    QJsonValue person(const QString& id);   // { _id, firstName, otherName, surname, email, staffType }

    // The current form master's staff id for every class arm that has one.
    QHash<QString, QString> formMasters();

private:
    Db& db_;
    QString school_;
    QHash<QString, QHash<QString, QJsonObject>> tables_;
    std::optional<QHash<QString, QString>> formMasters_;
};

} // namespace zentrova::service
