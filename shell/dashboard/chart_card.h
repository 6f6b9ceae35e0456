#pragma once

#include "shell/dashboard/dashboard_charts.h"
#include "shell/kit/table_model.h"
#include "shell/widgets/card.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zentrova {

namespace kit {
class RecordTable;
} // namespace kit

// One row of a chart's table.
struct ChartRow {
    int index = 0;
    QStringList cells;
};

// The drawing of one chart, in the theme's colours. A screen reader reads its figures from the accessible
// description; the same figures are the card's table.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    void setChart(const ChartData& chart);
    const ChartData& chart() const { return m_chart; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartData m_chart;
};

// A dashboard card with one chart: title, sub title, the "Show as table" toggle, then the drawing or its
// table (reached by Tab, on the accessibility bus), or the text that the series is empty; notes under it.
class ChartCard : public Card {
    Q_OBJECT
public:
    ChartCard(const ChartData& shape, QWidget* parent = nullptr);

    void setChart(const ChartData& chart);
    void setShowingTable(bool table);
    bool showingTable() const { return m_table; }

    QPushButton* toggleButton() const { return m_toggle; }
    ChartView* chartView() const { return m_view; }
    kit::RecordTable* table() const { return m_tableView; }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* notesLabel() const { return m_notes; }
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    void render();

    ChartData m_chart;
    bool m_table = false;
    QLabel* m_heading;
    QLabel* m_subtitle;
    QPushButton* m_toggle;
    QStackedWidget* m_stack;
    ChartView* m_view;
    kit::RecordTable* m_tableView;
    kit::RecordTableModel<ChartRow>* m_model;
    QLabel* m_empty;
    QLabel* m_notes;
};

} // namespace zentrova
