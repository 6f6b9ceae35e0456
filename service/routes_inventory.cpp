// The inventory register: items, restocks and issues.
#include "collection_routes.h"
#include "collections.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>

#include <cmath>

namespace zentrova::service {

namespace {

// The stock status follows the quantity, except for items written off.
QString stockStatus(const QJsonObject& item) {
    // Tested first so that "disposed" sticks: a restock raises the quantity of such an item but
    // leaves its status alone.
    if (item.value(QLatin1String("status")).toString() == QLatin1String("disposed"))
        return QStringLiteral("disposed");
    const double quantity = item.value(QLatin1String("quantity")).toDouble();
    // Has to precede the threshold test, or an empty shelf with a threshold of 5 would be reported
    // as low_stock.
    if (quantity <= 0)
        return QStringLiteral("out_of_stock");
    // The threshold itself counts as low: with minThreshold 5, a quantity of 5 is low_stock and 6
    // is in_stock. A missing threshold reads as 0.
    if (quantity <= item.value(QLatin1String("minThreshold")).toDouble())
        return QStringLiteral("low_stock");
    return QStringLiteral("in_stock");
}

// Serves creation, where existing is null, and edits, where the body is laid over a copy of the
// stored item. Returns the refusal text or an empty string, and writes *fields only at the end, so
// a refusal leaves the caller's object untouched.
QString checkItem(const QJsonObject& body, const QJsonObject* existing, QJsonObject* fields, Call&) {
    const bool creating = existing == nullptr;
    QJsonObject item = existing ? *existing : QJsonObject();
    // On an edit an absent name keeps the stored one, but a name sent blank is refused.
    if (creating || body.contains(QLatin1String("itemName"))) {
        const QString name = text(body, QStringLiteral("itemName"));
        if (name.isEmpty())
            return QStringLiteral("itemName is required.");
        item.insert(QStringLiteral("itemName"), name);
    }
    // A category sent blank on an edit becomes the default, not the stored value; unit below works
    // the same way.
    if (creating || body.contains(QLatin1String("category"))) {
        const QString category = text(body, QStringLiteral("category"));
        item.insert(QStringLiteral("category"), category.isEmpty() ? QStringLiteral("Textbooks") : category);
    }
    if (creating || body.contains(QLatin1String("unit"))) {
        const QString unit = text(body, QStringLiteral("unit"));
        item.insert(QStringLiteral("unit"), unit.isEmpty() ? QStringLiteral("units") : unit);
    }
    for (const char* key : {"location", "supplier"}) {
        if (creating || body.contains(QLatin1String(key)))
            item.insert(QLatin1String(key), text(body, QLatin1String(key)));
    }
    // One row per numeric member, with the value used when a create leaves it out.
    struct Figure {
        const char* key;
        double fallback;
        bool onCreateOnly; // the quantity changes later only by restock and issue
    };
    for (const Figure& figure :
         {Figure{"quantity", 0, true}, Figure{"minThreshold", 5, false}, Figure{"unitCost", 0, false}}) {
        // A quantity sent with an edit is passed over without an error; stock then moves through
        // move(), which logs each change.
        if (!creating && (figure.onCreateOnly || !body.contains(QLatin1String(figure.key))))
            continue;
        // The fallback stands in only for an absent member. One that is present but not a number
        // gives an empty optional and is refused below.
        const std::optional<double> value = body.contains(QLatin1String(figure.key))
                                                ? number(body, QLatin1String(figure.key))
                                                : figure.fallback;
        if (!value || *value < 0)
            return QStringLiteral("%1 must be a number of at least 0.").arg(QLatin1String(figure.key));
        item.insert(QLatin1String(figure.key), *value);
    }
    // A starting quantity leaves no entry here; the log begins with the first restock or issue.
    if (creating)
        item.insert(QStringLiteral("movements"), QJsonArray());
    // Comes last because it reads the quantity and threshold set above. Raising only minThreshold
    // from 5 to 10 on an item with 8 in stock turns in_stock into low_stock.
    item.insert(QStringLiteral("status"), stockStatus(item));
    *fields = item;
    return {};
}

// Restock and issue differ in body members, checks and sign. Every check comes before the single
// update, so a refused request changes neither the quantity nor the log.
Reply move(Call& call, bool restock) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> item = call.find(collections::Inventory, id);
    if (!item)
        return Reply::refuse(404, QStringLiteral("Inventory item not found."));
    const QJsonObject& body = call.body();
    const std::optional<double> amount =
        number(body, restock ? QStringLiteral("addedQuantity") : QStringLiteral("quantity"));
    if (!amount || *amount <= 0)
        return Reply::refuse(400, restock ? QStringLiteral("addedQuantity must be a number above 0.")
                                          : QStringLiteral("quantity must be a number above 0."));
    const double stock = item->value(QLatin1String("quantity")).toDouble();
    QJsonObject movement{
        {QStringLiteral("date"), nowIso()},
        {QStringLiteral("type"), restock ? QStringLiteral("restock") : QStringLiteral("issue")},
        {QStringLiteral("quantity"), *amount}};
    if (restock) {
        movement.insert(QStringLiteral("note"), text(body, QStringLiteral("notes")));
    } else {
        // Only issues must be whole numbers; a restock of 2.5 is accepted.
        if (std::floor(*amount) != *amount)
            return Reply::refuse(400, QStringLiteral("quantity must be a whole number."));
        // Keeps the stock from going below 0. Issuing all of it is allowed: 10 out of 10 leaves 0
        // and the status out_of_stock.
        if (*amount > stock)
            return Reply::refuse(400, QStringLiteral("Only %1 in stock.").arg(stock));
        const QString issuedTo = text(body, QStringLiteral("issuedTo"));
        if (issuedTo.isEmpty())
            return Reply::refuse(400, QStringLiteral("issuedTo is required."));
        movement.insert(QStringLiteral("issuedTo"), issuedTo);
        movement.insert(QStringLiteral("note"), text(body, QStringLiteral("note")));
    }
    // toArray() gives a separate array, so the extended log has to be put back into the item
    // below.
    QJsonArray movements = item->value(QLatin1String("movements")).toArray();
    movements.append(movement);
    QJsonObject changed = *item;
    changed.insert(QStringLiteral("quantity"), restock ? stock + *amount : stock - *amount);
    changed.insert(QStringLiteral("movements"), movements);
    // Must follow the new quantity, which stockStatus() reads: 12 in stock with a threshold of 5,
    // less 8 issued, leaves 4 and gives low_stock.
    changed.insert(QStringLiteral("status"), stockStatus(changed));
    return Reply::ok(*call.update(collections::Inventory, id, changed),
                     restock ? QStringLiteral("Item restocked.") : QStringLiteral("Item issued."));
}

} // namespace

void registerInventoryRoutes(Server& server) {
    registerCollection(
        server, CollectionFamily{
                    .path = QStringLiteral("/inventory"),
                    .collection = collections::Inventory,
                    .noun = QStringLiteral("Inventory item"),
                    .listMember = QStringLiteral("items"),
                    .writers = roles::administration() + QStringList{QStringLiteral("finance-officer")},
                    .validate = checkItem,
                    .present = {},
                });
    const QStringList keepers = roles::administration() + QStringList{QStringLiteral("finance-officer")};
    const QString refusal = QStringLiteral("You do not have permission to change this record.");
    server.patch(QStringLiteral("/inventory/:id/restock"),
                 roles::only(keepers, refusal, [](Call& call) { return move(call, true); }));
    server.patch(QStringLiteral("/inventory/:id/issue"),
                 roles::only(keepers, refusal, [](Call& call) { return move(call, false); }));
}

} // namespace zentrova::service
