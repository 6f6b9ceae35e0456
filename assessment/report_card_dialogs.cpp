// Stands in until the report sheets land; the results list already hands over what they need.
#include "assessment/report_card_dialogs.h"

namespace zentrova::reportcards {

void openReportCard(QWidget*, AppServices&, const QJsonObject&, const Context&,
                    std::function<void(const QJsonObject&)>) {}

void openClassReportCards(QWidget*, AppServices&, const QString&, const QString&, const QString&,
                          const QList<QJsonObject>&, const Context&,
                          std::function<void(const QJsonObject&)>) {}

} // namespace zentrova::reportcards
