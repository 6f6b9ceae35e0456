#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace zentrova::service {

class Call;
class Embeds;
class Server;

// A path family that is a plain collection of one kind of record: list, read, create, update, delete.
struct CollectionFamily {
    QString path;        // below /api/v1, e.g. "/calendar"
    QString collection;  // where the records are kept
    QString noun;        // for messages, e.g. "Calendar event"
    QString listMember;  // the list is also answered under this member; empty: under `data` only
    QStringList writers; // the roles that create, update and delete (403 for others); empty: everyone

    // Checks the body of a create (existing == nullptr) or an update and fills the fields to store.
    // Returns a refusal text, empty when the body is acceptable.
    std::function<QString(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields,
                          Call& call)>
        validate;
    // How a stored record is answered; as stored when unset.
    std::function<QJsonObject(const QJsonObject& doc, Embeds& embeds)> present;
};

// GET path, GET path/:id, POST path, PUT path/:id, DELETE path/:id.
void registerCollection(Server& server, CollectionFamily family);

} // namespace zentrova::service
