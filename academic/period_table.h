#pragma once

#include "shell/theme_tokens.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>

namespace zentrova {

// One row of the sessions or terms table.
struct PeriodTableRow {
    QString id;
    QStringList cells; // the text columns before Status
    QString status;
    Tone tone = Tone::Neutral;
    bool canActivate = false; // else the row is the active one
    bool busy = false;        // its activation is running
    bool operator==(const PeriodTableRow&) const = default;
};

// The sessions and terms tables: text columns, a status chip and the action cell ("Make Active" or the
// active mark). Its height follows its rows, so the page scrolls rather than the table.
class PeriodTable : public QTableWidget {
    Q_OBJECT
public:
    // `dateColumns`: columns shown in tabular figures.
    PeriodTable(const QStringList& textHeaders, QList<int> dateColumns, QWidget* parent = nullptr);

    void setRows(const QList<PeriodTableRow>& rows);
    // Any activation running elsewhere disables every "Make Active" button.
    void setActivationRunning(bool running);
    // Builds the rows again in the present theme's colours.
    void refreshLook();

    static QString activateText();
    static QString activeText();

signals:
    void activateRequested(const QString& id);

private:
    QWidget* actionCell(const PeriodTableRow& row);
    void fitHeight();
    void fitWidgetColumns();

    QList<int> m_dateColumns;
    QList<PeriodTableRow> m_rows;
    int m_textColumns;
    bool m_running = false;
    bool m_built = false;
};

} // namespace zentrova
