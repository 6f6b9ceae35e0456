#include "core/writes/operations.h"

#include "core/writes/endpoints.h"

#include <QJsonObject>

namespace zentrova::writes {

namespace {

QJsonObject itemJson(const InventoryItemBody& b) {
    return {{QStringLiteral("itemName"), b.itemName},         {QStringLiteral("category"), b.category},
            {QStringLiteral("minThreshold"), b.minThreshold}, {QStringLiteral("unit"), b.unit},
            {QStringLiteral("unitCost"), b.unitCost},         {QStringLiteral("location"), b.location},
            {QStringLiteral("supplier"), b.supplier}};
}

QJsonObject eventJson(const CalendarEventBody& b) {
    return {{QStringLiteral("title"), b.title},
            {QStringLiteral("description"), b.description},
            {QStringLiteral("category"), b.category},
            {QStringLiteral("startDate"), b.startDate},
            {QStringLiteral("endDate"),
             b.endDate.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(b.endDate)}};
}

QJsonObject branchJson(const BranchBody& b) {
    return {{QStringLiteral("branchName"), b.branchName},
            {QStringLiteral("address"), b.address},
            {QStringLiteral("city"), b.city},
            {QStringLiteral("state"), b.state},
            {QStringLiteral("lga"), b.lga},
            {QStringLiteral("phoneNumber"), b.phoneNumber},
            {QStringLiteral("email"), b.email},
            {QStringLiteral("description"), b.description}};
}

MutationDescriptor withEntity(MutationDescriptor d, const QString& id) {
    d.entityId = id;
    return d;
}

} // namespace

MutationDescriptor createInventoryItem(const InventoryItemBody& body) {
    QJsonObject json = itemJson(body);
    json.insert(QStringLiteral("quantity"), body.quantity);
    return describe(Write::CreateInventoryItem, json);
}

MutationDescriptor editInventoryItem(const QString& itemId, const InventoryItemBody& body) {
    return describe(Write::EditInventoryItem, itemJson(body), {itemId});
}

MutationDescriptor restockInventoryItem(const QString& itemId, const RestockBody& body) {
    return describe(Write::RestockInventoryItem,
                    QJsonObject{{QStringLiteral("addedQuantity"), body.addedQuantity},
                                {QStringLiteral("notes"), body.notes}},
                    {itemId});
}

MutationDescriptor issueInventoryItem(const QString& itemId, const IssueBody& body) {
    return describe(Write::IssueInventoryItem,
                    QJsonObject{{QStringLiteral("quantity"), body.quantity},
                                {QStringLiteral("issuedTo"), body.issuedTo},
                                {QStringLiteral("note"), body.note}},
                    {itemId});
}

MutationDescriptor deleteInventoryItem(const QString& itemId) {
    return describe(Write::DeleteInventoryItem, QJsonValue::Undefined, {itemId});
}

MutationDescriptor createCalendarEvent(const CalendarEventBody& body) {
    return describe(Write::CreateCalendarEvent, eventJson(body));
}

MutationDescriptor editCalendarEvent(const QString& eventId, const CalendarEventBody& body) {
    return describe(Write::EditCalendarEvent, eventJson(body), {eventId});
}

MutationDescriptor deleteCalendarEvent(const QString& eventId) {
    return describe(Write::DeleteCalendarEvent, QJsonValue::Undefined, {eventId});
}

MutationDescriptor createBranch(const BranchBody& body) {
    QJsonObject json = branchJson(body);
    if (!body.branchCode.isEmpty())
        json.insert(QStringLiteral("branchCode"), body.branchCode);
    json.insert(QStringLiteral("schoolId"), body.schoolId);
    return describe(Write::CreateBranch, json);
}

MutationDescriptor editBranch(const QString& branchId, const BranchBody& body) {
    return withEntity(describe(Write::EditBranch, branchJson(body), {branchId}), branchId);
}

MutationDescriptor setMainBranch(const QString& branchId) {
    return withEntity(describe(Write::SetMainBranch, QJsonObject(), {branchId}), branchId);
}

MutationDescriptor deleteBranch(const QString& branchId) {
    return withEntity(describe(Write::DeleteBranch, QJsonValue::Undefined, {branchId}), branchId);
}

ChangeFilter inventoryChanges() {
    return ChangeFilter{QStringLiteral("general"), {QStringLiteral("/inventory")}};
}

ChangeFilter calendarChanges() {
    return ChangeFilter{QStringLiteral("general"), {QStringLiteral("/calendar")}};
}

ChangeFilter branchChanges() {
    return ChangeFilter{QStringLiteral("general"), {QStringLiteral("/branches")}};
}

} // namespace zentrova::writes
