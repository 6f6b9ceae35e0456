#include "shell/dashboard/chart_card.h"

#include "shell/kit/record_table.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

QLabel* plainLabel(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText); // names and class labels come from the service
    l->setWordWrap(true);
    Theme::setStyleClass(l, styleClass);
    return l;
}

QList<kit::TableColumn> columnsOf(const ChartData& shape) {
    QList<kit::TableColumn> columns;
    for (qsizetype i = 0; i < shape.columns.size(); ++i)
        columns.append({shape.columns[i], 80,
                        shape.numberColumns.contains(int(i)) ? kit::TableColumn::Kind::Number
                                                             : kit::TableColumn::Kind::Text});
    return columns;
}

} // namespace

ChartView::ChartView(QWidget* parent)
    : QWidget(parent) {
    setMinimumHeight(90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

void ChartView::setChart(const ChartData& chart) {
    m_chart = chart;
    setAccessibleName(chart.title);
    setAccessibleDescription(chart.description());
    update();
}

QSize ChartView::sizeHint() const {
    // A split bar with its legend needs less height than bars standing on an axis.
    if (m_chart.kind == ChartData::Kind::Share)
        return {320, 48 + 22 * int(m_chart.rows.size())};
    return {320, 200};
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(Theme::font(TextRole::Caption));
    dashboard::charts::paint(p, QRectF(rect()).adjusted(0, metrics::space2, 0, -metrics::space1), m_chart,
                             ChartPalette::fromTheme(Theme::tokens()));
}

ChartCard::ChartCard(const ChartData& shape, QWidget* parent)
    : Card(parent)
    , m_chart(shape) {
    setObjectName(QStringLiteral("zentrovaChart-") + shape.id);
    m_heading = plainLabel(QStringLiteral("card-title"), this);
    m_subtitle = plainLabel(QStringLiteral("caption"), this);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("chartToggle"));
    Theme::setStyleClass(m_toggle, QStringLiteral("ghost"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        setShowingTable(!m_table);
        if (m_table && m_stack->isVisible())
            m_tableView->setFocus(Qt::TabFocusReason);
    });

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(m_heading);
    words->addWidget(m_subtitle);
    auto* head = new QHBoxLayout;
    head->addLayout(words, 1);
    head->addWidget(m_toggle, 0, Qt::AlignTop);
    body()->addLayout(head);

    m_stack = new QStackedWidget(this);
    m_view = new ChartView(m_stack);
    m_model = new kit::RecordTableModel<ChartRow>(columnsOf(shape),
                                                  {[](const ChartRow& r) { return QString::number(r.index); },
                                                   [](const ChartRow& r) { return r.cells.value(0); },
                                                   [](const ChartRow& r, int column, int role) -> QVariant {
                                                       if (role == Qt::DisplayRole ||
                                                           role == Qt::AccessibleTextRole)
                                                           return r.cells.value(column);
                                                       return {};
                                                   }},
                                                  this);
    m_tableView = new kit::RecordTable(m_model, m_stack);
    m_tableView->setObjectName(QStringLiteral("chartTable"));
    m_tableView->setAccessibleName(shape.title);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_tableView);
    body()->addWidget(m_stack);

    m_empty = plainLabel(QStringLiteral("muted"), this);
    m_empty->setObjectName(QStringLiteral("chartEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    body()->addWidget(m_empty);
    m_notes = plainLabel(QStringLiteral("caption"), this);
    m_notes->setObjectName(QStringLiteral("chartNotes"));
    body()->addWidget(m_notes);
    body()->addStretch(1); // a card beside a taller one keeps its head together
    render();
}

void ChartCard::setChart(const ChartData& chart) {
    m_chart = chart;
    render();
}

void ChartCard::setShowingTable(bool table) {
    if (m_table == table)
        return;
    m_table = table;
    render();
}

void ChartCard::render() {
    const ChartData& c = m_chart;
    m_heading->setText(c.title);
    m_subtitle->setText(c.subtitle);
    m_toggle->setText(dashboard::charts::showTableText(m_table));
    m_toggle->setAccessibleName(dashboard::charts::showTableText(m_table) + QStringLiteral(": ") + c.title);
    m_view->setChart(c);
    QList<ChartRow> rows;
    for (qsizetype i = 0; i < c.rows.size(); ++i)
        rows.append({int(i), c.rows[i]});
    m_model->setRows(rows);
    m_tableView->updateGeometry();
    const bool empty = c.isEmpty();
    m_stack->setVisible(!empty);
    m_stack->setCurrentIndex(m_table ? 1 : 0);
    m_stack->setFixedHeight(m_table ? m_tableView->sizeHint().height() : m_view->sizeHint().height());
    m_toggle->setVisible(!empty);
    m_empty->setVisible(empty);
    m_empty->setText(c.emptyText);
    m_notes->setVisible(!c.notes.isEmpty());
    m_notes->setText(c.notes.join(u'\n'));
}

} // namespace zentrova
