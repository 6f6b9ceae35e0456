// The school's campuses: one main branch and its satellites, paged and searched by the service.
#include "collections.h"
#include "embeds.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace zentrova::service {

namespace {

const QStringList kTexts{QStringLiteral("address"),    QStringLiteral("city"),        QStringLiteral("state"),
                         QStringLiteral("lga"),        QStringLiteral("phoneNumber"), QStringLiteral("email"),
                         QStringLiteral("description")};

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

bool isDirector(const Call& call) {
    return roles::isDirector(call.staff());
}

std::optional<Reply> refuseUnlessDirector(const Call& call) {
    if (isDirector(call))
        return std::nullopt;
    return Reply::refuse(403, QStringLiteral("Only the director manages branches."));
}

// The head of a branch as the client reads it: names when the staff member exists, else the bare id.
QJsonObject present(QJsonObject doc, Embeds& embeds) {
    const QString managerId = str(doc, "branchManagerId");
    doc.remove(QStringLiteral("branchManagerId"));
    if (const QJsonObject* staff = embeds.record(collections::Staff, managerId)) {
        doc.insert(QStringLiteral("branchManager"),
                   QJsonObject{{QStringLiteral("_id"), managerId},
                               {QStringLiteral("firstName"), staff->value(QLatin1String("firstName"))},
                               {QStringLiteral("lastName"), staff->value(QLatin1String("surname"))}});
    } else if (!managerId.isEmpty()) {
        doc.insert(QStringLiteral("branchManager"), managerId);
    }
    return doc;
}

// Fills the location and contact texts from the body; a refusal text when one is unacceptable.
QString readTexts(const QJsonObject& body, QJsonObject* fields) {
    for (const QString& key : kTexts)
        fields->insert(key, text(body, key));
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString mail = fields->value(QLatin1String("email")).toString();
    if (!mail.isEmpty() && !email.match(mail).hasMatch())
        return QStringLiteral("email must be a valid e-mail address.");
    return {};
}

// A code from the name's initials and a number that no branch of the school uses yet.
QString newCode(const QString& name, const QList<QJsonObject>& branches) {
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.at(0).isLetterOrNumber())
            initials.append(word.at(0).toUpper());
    }
    if (initials.isEmpty())
        initials = QStringLiteral("BR");
    QStringList taken;
    for (const QJsonObject& branch : branches)
        taken.append(str(branch, "branchCode").toUpper());
    for (int n = int(branches.size()) + 1;; ++n) {
        const QString code = QStringLiteral("%1-%2").arg(initials.left(4)).arg(n, 3, 10, QLatin1Char('0'));
        if (!taken.contains(code))
            return code;
    }
}

Reply list(Call& call) {
    const QString q = call.query(QStringLiteral("q")).toLower();
    QList<QJsonObject> found;
    for (const QJsonObject& branch : call.all(collections::Branches)) {
        bool match = q.isEmpty();
        for (const char* key : {"branchName", "branchCode", "state", "address", "city"})
            match = match || str(branch, key).toLower().contains(q);
        if (match)
            found.append(branch);
    }
    const ListPage page = pageOf(found, call.paging());
    Embeds embeds(call);
    QJsonArray items;
    for (const QJsonValue& value : page.items)
        items.append(present(value.toObject(), embeds));
    QJsonObject pagination = page.pagination;
    pagination.insert(QStringLiteral("totalItems"), qsizetype(found.size()));
    return Reply::ok(items).with(QStringLiteral("pagination"), pagination);
}

Reply create(Call& call) {
    const QJsonObject& body = call.body();
    const QString name = text(body, QStringLiteral("branchName"));
    if (name.isEmpty())
        return Reply::refuse(400, QStringLiteral("branchName is required."));
    const QString school = text(body, QStringLiteral("schoolId"));
    if (!school.isEmpty() && school != call.schoolId())
        return Reply::refuse(403, QStringLiteral("A branch can only be added to your own school."));
    QJsonObject fields{{QStringLiteral("branchName"), name}};
    if (QString refusal = readTexts(body, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    const QList<QJsonObject> branches = call.all(collections::Branches);
    QString code = text(body, QStringLiteral("branchCode"));
    for (const QJsonObject& branch : branches) {
        if (!code.isEmpty() && str(branch, "branchCode").compare(code, Qt::CaseInsensitive) == 0)
            return Reply::refuse(409, QStringLiteral("A branch with the code %1 exists already.").arg(code));
    }
    if (code.isEmpty())
        code = newCode(name, branches);
    fields.insert(QStringLiteral("branchCode"), code);
    fields.insert(QStringLiteral("schoolId"), call.schoolId());
    fields.insert(QStringLiteral("status"), QStringLiteral("pending_verification"));
    // The first branch of a school is its main campus.
    fields.insert(QStringLiteral("isMainBranch"), branches.isEmpty());
    fields.insert(QStringLiteral("studentCount"), 0);
    fields.insert(QStringLiteral("staffCount"), 0);
    fields.insert(QStringLiteral("createdById"), call.staffId());
    Embeds embeds(call);
    return Reply::created(present(call.insert(collections::Branches, fields), embeds),
                          QStringLiteral("Branch %1 created.").arg(name));
}

Reply update(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> existing = call.find(collections::Branches, id);
    if (!existing)
        return Reply::refuse(404, QStringLiteral("Branch not found."));
    const QJsonObject& body = call.body();
    const QString code = text(body, QStringLiteral("branchCode"));
    if (!code.isEmpty() && code != str(*existing, "branchCode"))
        return Reply::refuse(400, QStringLiteral("The branch code cannot be changed."));
    const QString name = text(body, QStringLiteral("branchName"));
    if (name.isEmpty())
        return Reply::refuse(400, QStringLiteral("branchName is required."));
    QJsonObject fields{{QStringLiteral("branchName"), name}};
    if (QString refusal = readTexts(body, &fields); !refusal.isEmpty())
        return Reply::refuse(400, refusal);
    Embeds embeds(call);
    return Reply::ok(present(*call.update(collections::Branches, id, fields), embeds),
                     QStringLiteral("Branch %1 updated.").arg(name));
}

Reply setMain(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> chosen = call.find(collections::Branches, id);
    if (!chosen)
        return Reply::refuse(404, QStringLiteral("Branch not found."));
    for (const QJsonObject& branch : call.all(collections::Branches)) {
        const bool main = str(branch, "_id") == id;
        if (branch.value(QLatin1String("isMainBranch")).toBool() != main)
            call.update(collections::Branches, str(branch, "_id"), {{QStringLiteral("isMainBranch"), main}});
    }
    Embeds embeds(call);
    return Reply::ok(present(*call.find(collections::Branches, id), embeds),
                     QStringLiteral("%1 is now the main campus.").arg(str(*chosen, "branchName")));
}

Reply remove(Call& call) {
    const QString id = call.param(QStringLiteral("id"));
    const std::optional<QJsonObject> branch = call.find(collections::Branches, id);
    if (!branch)
        return Reply::refuse(404, QStringLiteral("Branch not found."));
    if (branch->value(QLatin1String("isMainBranch")).toBool())
        return Reply::refuse(409, QStringLiteral("The main campus cannot be deleted."));
    call.remove(collections::Branches, id);
    return Reply::ok(QJsonObject{{QStringLiteral("_id"), id}},
                     QStringLiteral("Branch %1 deleted.").arg(str(*branch, "branchName")));
}

Handler directorOnly(Reply (*handler)(Call&)) {
    return [handler](Call& call) {
        if (const auto refused = refuseUnlessDirector(call))
            return *refused;
        return handler(call);
    };
}

} // namespace

void registerBranchRoutes(Server& server) {
    server.get(QStringLiteral("/branches"),
               roles::only(roles::administration(),
                           QStringLiteral("You do not have permission to view branches."), list));
    server.post(QStringLiteral("/branches"), directorOnly(create));
    server.put(QStringLiteral("/branches/:id"), directorOnly(update));
    server.patch(QStringLiteral("/branches/:id/set-main"), directorOnly(setMain));
    server.del(QStringLiteral("/branches/:id"), directorOnly(remove));
}

} // namespace zentrova::service
