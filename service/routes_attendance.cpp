// Attendance registers.
#include "collections.h"
#include "embeds.h"
#include "routes.h"
#include "server.h"

#include <QJsonArray>

namespace zentrova::service {

namespace {

// The class arms the signed-in staff member takes the register of: those they are the current form master of.
Reply myClasses(Call& call) {
    Embeds embeds(call);
    const QHash<QString, QString> masters = embeds.formMasters();
    QJsonArray classes;
    for (const QJsonObject& classDoc : call.all(collections::Classes)) {
        const QString id = classDoc.value(QLatin1String("_id")).toString();
        if (masters.value(id) == call.staffId())
            classes.append(embeds.classArm(id));
    }
    return Reply::ok(classes);
}

} // namespace

void registerAttendanceRoutes(Server& server) {
    server.get(QStringLiteral("/attendance/my-classes"), myClasses);
}

} // namespace zentrova::service
