#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace zentrova {
class AppServices;
}

namespace zentrova::reportcards {

struct Context {
    QString schoolName;
    bool canEditAllComments = false;
};

// record = one result record as the service returns it; onSaved gets the record with its new comments
void openReportCard(QWidget* parent, AppServices& services, const QJsonObject& record, const Context& context,
                    std::function<void(const QJsonObject&)> onSaved);
void openClassReportCards(QWidget* parent, AppServices& services, const QString& classCode,
                          const QString& session, const QString& term, const QList<QJsonObject>& records,
                          const Context& context, std::function<void(const QJsonObject&)> onSaved);

} // namespace zentrova::reportcards
