#include "admin/inventory_model.h"

#include "core/api_client.h"
#include "core/app_services.h"
#include "core/formatting.h"
#include "core/records/lists.h"
#include "core/requests.h"
#include "core/writes/operations.h"
#include "shell/kit/money_field.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

using Dialog = InventoryModel::Dialog;

QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

double num(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

// A typed number; nullopt when the text is not one. Empty reads as `empty`.
std::optional<double> typed(const QString& text, std::optional<double> empty) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return empty;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

writes::InventoryItemBody itemBody(const InventoryModel::ItemForm& f) {
    const QString unit = f.unit.trimmed();
    return {f.itemName.trimmed(),
            f.category,
            typed(f.minThreshold, 0).value_or(0),
            unit.isEmpty() ? QStringLiteral("units") : unit,
            money::read(f.unitCost).value,
            f.location.trimmed(),
            f.supplier.trimmed(),
            typed(f.quantity, 0).value_or(0)};
}

QCoro::Task<kit::Fetched<QList<InventoryItem>>> itemList(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::inventory());
    const ApiResponse response = co_await call;
    co_return kit::Fetched<QList<InventoryItem>>{inventory::itemsFrom(response.data),
                                                 lists::originOf(response)};
}

// "Item added." when sent; "... on this computer. It will sync ..." when queued.
QString resultText(Dialog dialog, bool queued) {
    static const QHash<Dialog, QString> words{{Dialog::Create, QStringLiteral("Item added")},
                                              {Dialog::Edit, QStringLiteral("Item updated")},
                                              {Dialog::Restock, QStringLiteral("Restock recorded")},
                                              {Dialog::Issue, QStringLiteral("Items issued")},
                                              {Dialog::Delete, QStringLiteral("Item deleted")}};
    return words.value(dialog) +
           (queued ? QStringLiteral(" on this computer. It will sync when you are back online.")
                   : QStringLiteral("."));
}

} // namespace

InventoryItem InventoryItem::fromJson(const QJsonObject& o) {
    InventoryItem item;
    item.id = str(o, "_id");
    item.itemName = str(o, "itemName");
    item.category = str(o, "category");
    item.quantity = num(o, "quantity");
    item.minThreshold = num(o, "minThreshold");
    item.unit = str(o, "unit");
    item.unitCost = num(o, "unitCost");
    item.location = str(o, "location");
    item.supplier = str(o, "supplier");
    item.status = str(o, "status");
    for (const QJsonValue& v : o.value(QLatin1String("movements")).toArray()) {
        const QJsonObject m = v.toObject();
        item.movements.append(
            {str(m, "date"), str(m, "type"), num(m, "quantity"), str(m, "issuedTo"), str(m, "note")});
    }
    return item;
}

InventoryModel::InventoryModel(AppServices& services, QObject* parent)
    : ScreenModel(services, parent) {
    followConnection([this] { return load(true); });
}

QCoro::Task<> InventoryModel::load(bool silent) {
    if (!silent)
        m_state.items.loading = true;
    m_state.items.error.clear();
    commit();
    return fetch<QList<InventoryItem>>(
        QStringLiteral("inventory"), itemList(&services().api()),
        kit::MessagePolicy::load(QStringLiteral("Could not load inventory.")),
        [this](kit::Loaded<QList<InventoryItem>> r) { kit::take(m_state.items, std::move(r)); });
}

void InventoryModel::setSearch(const QString& text) {
    if (m_state.search == text)
        return;
    m_state.search = text;
    commit();
}

QList<InventoryItem> InventoryModel::shownItems() const {
    return inventory::filtered(m_state.items.items, m_state.search);
}

void InventoryModel::open(Dialog dialog, const QString& itemId) {
    m_state.item.reset();
    if (dialog != Dialog::Create) {
        const QList<InventoryItem>& items = m_state.items.items;
        const auto it = std::find_if(items.cbegin(), items.cend(),
                                     [&itemId](const InventoryItem& i) { return i.id == itemId; });
        if (it == items.cend() || (dialog == Dialog::Issue && it->quantity <= 0))
            return;
        m_state.item = *it;
    }
    if (dialog == Dialog::Create)
        m_state.itemForm = {{},
                            inventory::categories().first(),
                            QStringLiteral("1"),
                            QStringLiteral("5"),
                            QStringLiteral("units"),
                            QStringLiteral("0"),
                            {},
                            {}};
    if (dialog == Dialog::Edit) {
        const InventoryItem& i = *m_state.item;
        m_state.itemForm = {i.itemName,
                            i.category,
                            inventory::number(i.quantity),
                            inventory::number(i.minThreshold),
                            i.unit,
                            inventory::number(i.unitCost),
                            i.location,
                            i.supplier};
    }
    m_state.moveForm = {};
    m_state.dialog.show(dialog);
    commit();
}

void InventoryModel::close() {
    if (m_state.dialog.open && m_state.dialog.close(*m_state.dialog.open)) {
        m_state.item.reset();
        commit();
    }
}

void InventoryModel::setItemForm(const ItemForm& form) {
    m_state.dialog.edited(form.itemName != m_state.itemForm.itemName, "itemName");
    m_state.dialog.edited(form.quantity != m_state.itemForm.quantity, "quantity");
    m_state.dialog.edited(form.minThreshold != m_state.itemForm.minThreshold, "minThreshold");
    m_state.dialog.edited(form.unitCost != m_state.itemForm.unitCost, "unitCost");
    m_state.itemForm = form;
    commit();
}

void InventoryModel::setMoveForm(const MoveForm& form) {
    m_state.dialog.edited(form.quantity != m_state.moveForm.quantity, "quantity");
    m_state.dialog.edited(form.recipient != m_state.moveForm.recipient, "recipient");
    m_state.moveForm = form;
    commit();
}

QCoro::Task<bool> InventoryModel::submit() {
    if (m_state.saving || !m_state.dialog.open)
        co_return false;
    const Dialog dialog = *m_state.dialog.open;
    const QString id = m_state.item ? m_state.item->id : QString();
    QHash<QString, QString> problems;
    MutationDescriptor descriptor;
    switch (dialog) {
    case Dialog::Create:
    case Dialog::Edit:
        problems = inventory::itemProblems(m_state.itemForm, dialog == Dialog::Create);
        descriptor =
            dialog == Dialog::Create ? createWrite(m_state.itemForm) : editWrite(id, m_state.itemForm);
        break;
    case Dialog::Restock:
        problems = inventory::restockProblems(m_state.moveForm);
        descriptor = restockWrite(id, m_state.moveForm);
        break;
    case Dialog::Issue:
        problems = inventory::issueProblems(m_state.moveForm, *m_state.item);
        descriptor = issueWrite(id, m_state.moveForm);
        break;
    case Dialog::Delete:
        descriptor = deleteWrite(id);
        break;
    }
    if (!problems.isEmpty()) {
        m_state.dialog.problems = std::move(problems);
        commit();
        co_return false;
    }
    m_state.dialog.error.clear();
    // Only a write the service applied reloads: a queued one shows after syncing.
    auto reloadWhenSent = std::make_shared<bool>(false);
    QCoro::Task<kit::WriteResult> sending = this->write(
        {std::move(descriptor),
         kit::MessagePolicy::write(QString::fromLatin1("The change could not be saved.")), &m_state.saving},
        [this, dialog, reloadWhenSent](const kit::WriteResult& r) {
            if (r.refused()) {
                m_state.dialog.error = r.error;
                return;
            }
            *reloadWhenSent = r.sent();
            m_state.dialog.close(dialog);
            m_state.item.reset();
            m_state.result = resultText(dialog, r.queued());
        },
        [this, reloadWhenSent]() -> QCoro::Task<> {
            if (*reloadWhenSent)
                return load(true);
            return []() -> QCoro::Task<> {
                co_return;
            }();
        });
    const kit::WriteResult result = co_await sending;
    co_return result.ok();
}

MutationDescriptor InventoryModel::createWrite(const ItemForm& form) {
    MutationDescriptor d = writes::createInventoryItem(itemBody(form));
    d.summary = form.itemName.trimmed();
    return d;
}

MutationDescriptor InventoryModel::editWrite(const QString& id, const ItemForm& form) {
    MutationDescriptor d =
        writes::editInventoryItem(id, itemBody(form)); // the stock changes only by restock and issue
    d.summary = form.itemName.trimmed();
    return d;
}

MutationDescriptor InventoryModel::restockWrite(const QString& id, const MoveForm& form) {
    MutationDescriptor d =
        writes::restockInventoryItem(id, {typed(form.quantity, 0).value_or(0), form.note.trimmed()});
    d.summary = QStringLiteral("Restock of %1").arg(form.quantity.trimmed());
    return d;
}

MutationDescriptor InventoryModel::issueWrite(const QString& id, const MoveForm& form) {
    MutationDescriptor d = writes::issueInventoryItem(
        id, {typed(form.quantity, 0).value_or(0), form.recipient.trimmed(), form.note.trimmed()});
    d.summary = QStringLiteral("%1 issued to %2").arg(form.quantity.trimmed(), form.recipient.trimmed());
    return d;
}

MutationDescriptor InventoryModel::deleteWrite(const QString& id) {
    return writes::deleteInventoryItem(id);
}

namespace inventory {

const QStringList& categories() {
    static const QStringList list{QStringLiteral("Textbooks"),
                                  QStringLiteral("Classroom Furniture"),
                                  QStringLiteral("Laboratory & Science"),
                                  QStringLiteral("IT & Electronics"),
                                  QStringLiteral("Sports Equipment"),
                                  QStringLiteral("Uniforms & Apparel"),
                                  QStringLiteral("Office & Stationery"),
                                  QStringLiteral("Facility & Maintenance")};
    return list;
}

QList<InventoryItem> itemsFrom(const QJsonValue& payload) {
    // The answer's body: `items` beside the page, else inside `data`.
    const QJsonObject body = payload.toObject();
    QJsonValue list = body.value(QLatin1String("items"));
    if (!list.isArray())
        list = body.value(QLatin1String("data")).toObject().value(QLatin1String("items"));
    QList<InventoryItem> out;
    for (const QJsonValue& v : list.toArray())
        out.append(InventoryItem::fromJson(v.toObject()));
    return out;
}

QList<InventoryItem> filtered(const QList<InventoryItem>& items, const QString& search) {
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return items;
    QList<InventoryItem> out;
    for (const InventoryItem& item : items) {
        if (item.itemName.toLower().contains(needle) || item.location.toLower().contains(needle))
            out.append(item);
    }
    return out;
}

Figures figuresOf(const QList<InventoryItem>& items) {
    Figures f;
    f.count = items.size();
    for (const InventoryItem& item : items) {
        f.totalValue += item.value();
        f.lowStock += item.status == QLatin1String("low_stock");
        f.outOfStock += item.status == QLatin1String("out_of_stock");
    }
    return f;
}

QString number(double value) {
    return QLocale::c().toString(value, 'g', 15);
}

QString naira(double value) {
    return formatNaira(value);
}

QString statusText(const QString& status) {
    return QString(status).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString stockText(const InventoryItem& item) {
    return number(item.quantity) + QLatin1Char(' ') + item.unit;
}

QStringList movementLines(const InventoryItem& item) {
    QStringList lines;
    for (qsizetype i = item.movements.size() - 1; i >= 0 && lines.size() < 8; --i) {
        const StockMovement& m = item.movements.at(i);
        const QDateTime when = QDateTime::fromString(m.date, Qt::ISODateWithMs);
        const QDate day =
            when.isValid() ? when.toLocalTime().date() : QDate::fromString(m.date.left(10), Qt::ISODate);
        QString line = schoolLocale().toString(day, QStringLiteral("dd/MM/yyyy")) +
                       QStringLiteral(" \u00B7 ") +
                       (m.type == QLatin1String("issue")
                            ? QStringLiteral("Issued %1 to %2").arg(number(m.quantity), m.issuedTo)
                            : QStringLiteral("Restocked %1").arg(number(m.quantity)));
        if (!m.note.isEmpty())
            line += QStringLiteral(" (%1)").arg(m.note);
        lines.append(line);
    }
    return lines;
}

QString title(InventoryModel::Dialog dialog, const QString& itemName) {
    switch (dialog) {
    case Dialog::Create:
        return QStringLiteral("Add inventory item");
    case Dialog::Edit:
        return QStringLiteral("Edit item");
    case Dialog::Restock:
        return QStringLiteral("Restock %1").arg(itemName);
    case Dialog::Issue:
        return QStringLiteral("Issue %1").arg(itemName);
    case Dialog::Delete:
        break;
    }
    return QStringLiteral("Delete item?");
}

QString deleteQuestion(const QString& itemName) {
    return QStringLiteral("\u201C%1\u201D will be removed from the register.").arg(itemName);
}

QHash<QString, QString> itemProblems(const InventoryModel::ItemForm& f, bool creating) {
    QHash<QString, QString> p;
    if (f.itemName.trimmed().isEmpty())
        p.insert(QStringLiteral("itemName"), QStringLiteral("Item name is required."));
    // A figure that cannot be read is refused rather than stored as 0.
    const auto atLeastZero = [&p](const QString& text, const char* field) {
        const std::optional<double> v = typed(text, 0);
        if (!v || *v < 0)
            p.insert(QLatin1String(field), QStringLiteral("Enter a number of at least 0."));
    };
    if (creating)
        atLeastZero(f.quantity, "quantity");
    atLeastZero(f.minThreshold, "minThreshold");
    const money::Reading cost = money::read(f.unitCost);
    if (const QString problem = money::problemText(cost); !problem.isEmpty())
        p.insert(QStringLiteral("unitCost"), problem);
    return p;
}

QHash<QString, QString> restockProblems(const InventoryModel::MoveForm& f) {
    const std::optional<double> v = typed(f.quantity, std::nullopt);
    if (!v || *v <= 0)
        return {{QStringLiteral("quantity"), QStringLiteral("Enter a quantity greater than zero.")}};
    return {};
}

QHash<QString, QString> issueProblems(const InventoryModel::MoveForm& f, const InventoryItem& item) {
    const std::optional<double> v = typed(f.quantity, std::nullopt);
    if (!v || *v <= 0 || std::floor(*v) != *v)
        return {{QStringLiteral("quantity"), QStringLiteral("Enter a whole number greater than zero.")}};
    if (*v > item.quantity)
        return {{QStringLiteral("quantity"),
                 QStringLiteral("Only %1 %2 in stock.").arg(number(item.quantity), item.unit)}};
    if (f.recipient.trimmed().isEmpty())
        return {{QStringLiteral("recipient"), QStringLiteral("Say who received the items.")}};
    return {};
}

} // namespace inventory

} // namespace zentrova
