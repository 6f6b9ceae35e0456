#pragma once

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QRectF;

namespace zentrova {

struct ThemeTokens;

// One chart of the dashboard as plain values: what is drawn and the same figures as a table.
struct ChartData {
    enum class Kind {
        Share,   // one bar split into parts (the gender split)
        Grouped, // bars side by side per category (fees and expenses per term)
        Ranked,  // one bar per row, longest first as sent (the top students)
    };
    struct Series {
        QString name;
        QList<double> values; // one per category
    };

    Kind kind = Kind::Share;
    QString id; // "gender", "finance", "topStudents"
    QString title;
    QString subtitle;
    QStringList categories; // bar labels
    QList<Series> series;
    QStringList columns;      // the table's heads
    QList<QStringList> rows;  // the table's cells, exactly the service's figures
    QList<int> numberColumns; // right-aligned
    QString emptyText;        // shown instead of the chart when there is nothing to draw
    QStringList notes;        // series the current term lacks: "No fees recorded this term"

    bool isEmpty() const;
    // What a screen reader hears for the drawing: the title and every row.
    QString description() const;
};

// The colours a chart is drawn in: the theme's on screen, black on white on paper.
struct ChartPalette {
    QColor text;
    QColor muted;
    QColor grid;
    QList<QColor> series;
    static ChartPalette fromTheme(const ThemeTokens& tokens);
    static ChartPalette print();
};

namespace dashboard::charts {

QString showTableText(bool table); // "Show as table" / "Show as chart"
QString noFeesText();              // "No fees recorded this term"
QString noExpensesText();

// The overview's analytics; `currentTerm` (a label such as "First Term") and `currentSession` pick "this
// term".
ChartData gender(const QJsonObject& overview);
ChartData finance(const QJsonObject& overview, const std::optional<QString>& currentTerm,
                  const std::optional<QString>& currentSession);
ChartData topStudents(const QJsonObject& overview, const std::optional<QString>& currentTerm,
                      const std::optional<QString>& currentSession);

// Draws the chart into `area` (legend, bars, value labels). Nothing for an empty chart.
void paint(QPainter& painter, const QRectF& area, const ChartData& chart, const ChartPalette& palette);

} // namespace dashboard::charts

} // namespace zentrova
