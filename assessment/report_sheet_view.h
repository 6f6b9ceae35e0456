#pragma once

#include "shell/kit/text_safety.h"

#include <QJsonObject>

namespace zentrova::reportcards {

// The report sheet on screen: the same HTML as on paper, white like the page, as tall as its text.
class ReportSheetView : public kit::SafeTextBrowser {
    Q_OBJECT
public:
    ReportSheetView(const QJsonObject& record, const QString& schoolName, QWidget* parent = nullptr);

    void setRecord(const QJsonObject& record);
    const QJsonObject& record() const { return m_record; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    void fitHeight();

    QJsonObject m_record;
    QString m_schoolName;
};

} // namespace zentrova::reportcards
