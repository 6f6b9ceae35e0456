#include "collection_routes.h"

#include "embeds.h"
#include "roles.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

void registerCollection(Server& server, CollectionFamily family) {
    auto show = [family](const QJsonObject& doc, Embeds& embeds) {
        return family.present ? family.present(doc, embeds) : doc;
    };
    const QString notFound = family.noun + QStringLiteral(" not found.");
    const auto writing = [&family](Handler handler) {
        if (family.writers.isEmpty())
            return handler;
        return roles::only(family.writers,
                           QStringLiteral("You do not have permission to change this record."),
                           std::move(handler));
    };

    server.get(family.path, [family, show](Call& call) {
        Embeds embeds(call);
        QList<QJsonObject> records;
        for (const QJsonObject& doc : call.all(family.collection))
            records.append(show(doc, embeds));
        return listReply(records, call, family.listMember);
    });

    server.get(family.path + QStringLiteral("/:id"), [family, show, notFound](Call& call) {
        const std::optional<QJsonObject> doc = call.find(family.collection, call.param(QStringLiteral("id")));
        if (!doc)
            return Reply::refuse(404, notFound);
        Embeds embeds(call);
        return Reply::ok(show(*doc, embeds));
    });

    server.post(family.path, writing([family, show](Call& call) {
                    QJsonObject fields;
                    const QString refusal = family.validate(call.body(), nullptr, &fields, call);
                    if (!refusal.isEmpty())
                        return Reply::refuse(400, refusal);
                    fields.insert(QStringLiteral("createdById"), call.staffId());
                    const QJsonObject doc = call.insert(family.collection, fields);
                    Embeds embeds(call);
                    return Reply::created(show(doc, embeds),
                                          family.noun + QStringLiteral(" created successfully."));
                }));

    server.put(family.path + QStringLiteral("/:id"), writing([family, show, notFound](Call& call) {
                   const QString id = call.param(QStringLiteral("id"));
                   const std::optional<QJsonObject> existing = call.find(family.collection, id);
                   if (!existing)
                       return Reply::refuse(404, notFound);
                   QJsonObject fields;
                   const QString refusal = family.validate(call.body(), &*existing, &fields, call);
                   if (!refusal.isEmpty())
                       return Reply::refuse(400, refusal);
                   const std::optional<QJsonObject> doc = call.update(family.collection, id, fields);
                   Embeds embeds(call);
                   return Reply::ok(show(*doc, embeds),
                                    family.noun + QStringLiteral(" updated successfully."));
               }));

    server.del(family.path + QStringLiteral("/:id"), writing([family, notFound](Call& call) {
                   const QString id = call.param(QStringLiteral("id"));
                   if (!call.remove(family.collection, id))
                       return Reply::refuse(404, notFound);
                   return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                                    family.noun + QStringLiteral(" deleted successfully."));
               }));
}

} // namespace zentrova::service
