/*
 * Shows periods as text cells followed by a status chip and either a button that asks for
 * activation or a mark for the active one. setRows() keeps the rows and builds the cells from
 * them; a click only emits activateRequested with the row's id, and the new state has to come back
 * through setRows(). Column widths are fitted before the height, because they can decide whether a
 * horizontal scroll bar takes up room. The m_built flag marks the cells as current, and clearing
 * it makes the next setRows() rebuild even for equal rows.
 */
#include "academic/period_table.h"

#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace zentrova {

namespace {

// The theme pads every cell by 9 px on each side (cell widgets included) and item views add 3 px beside a
// text; 3 px more lines a widget up with the texts and the header.
constexpr int kItemPadding = 9;
constexpr int kTextInset = 3;

// Centres the content vertically only; the stretch after it takes the spare width and keeps it at
// the left.
QWidget* centredCell(QWidget* content) {
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(kTextInset, 0, kTextInset, 0);
    layout->setSpacing(metrics::space1);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return cell;
}

} // namespace

// Status and Actions follow the text columns, so m_textColumns is also the index of Status: three
// headers give texts in 0 to 2, Status in 3 and Actions in 4. dateColumns holds indexes of text
// columns.
PeriodTable::PeriodTable(const QStringList& textHeaders, QList<int> dateColumns, QWidget* parent)
    : QTableWidget(parent)
    , m_dateColumns(std::move(dateColumns))
    , m_textColumns(int(textHeaders.size())) {
    QStringList headers = textHeaders;
    headers << QStringLiteral("Status") << QStringLiteral("Actions");
    setColumnCount(int(headers.size()));
    setHorizontalHeaderLabels(headers);
    Theme::styleTable(this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus); // the row buttons take the focus
    // fitHeight() makes the table tall enough for its rows, so it does not scroll vertically
    // itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    QHeaderView* h = horizontalHeader();
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->setHighlightSections(false);
    // Also the lower limit for the stretched text columns; once they reach it in a narrow table,
    // the horizontal scroll bar appears.
    h->setMinimumSectionSize(96);
    for (int c = 0; c < m_textColumns; ++c)
        h->setSectionResizeMode(c, QHeaderView::Stretch);
    // Fixed keeps the user from dragging these two columns and leaves their width to
    // resizeSection() in fitWidgetColumns().
    h->setSectionResizeMode(m_textColumns, QHeaderView::Fixed);
    h->setSectionResizeMode(m_textColumns + 1, QHeaderView::Fixed);
    fitWidgetColumns();
    fitHeight();
}

QString PeriodTable::activateText() {
    return QStringLiteral("Make Active");
}

QString PeriodTable::activeText() {
    return QStringLiteral("Current Active");
}

void PeriodTable::setRows(const QList<PeriodTableRow>& rows) {
    // Rebuilt only when something in it changed (the screen renders on every keystroke of a dialog).
    if (m_built && rows == m_rows)
        return;
    // Needed beside the comparison: m_rows starts empty, so a first call with no rows would
    // otherwise count as unchanged.
    m_built = true;
    m_rows = rows;
    clearContents();
    setRowCount(int(rows.size()));
    const QFont tabular = Theme::font(TextRole::Body, true);
    for (int r = 0; r < rows.size(); ++r) {
        const PeriodTableRow& row = rows[r];
        for (int c = 0; c < m_textColumns; ++c) {
            // value() gives an empty text when a row has fewer cells than there are headers.
            auto* item = new QTableWidgetItem(row.cells.value(c));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            if (m_dateColumns.contains(c))
                item->setFont(tabular);
            // Comes after the date font and replaces it if the first column is also a date column.
            if (c == 0) {
                QFont strong = Theme::font(TextRole::Body);
                strong.setWeight(QFont::DemiBold);
                item->setFont(strong);
            }
            setItem(r, c, item);
        }
        auto* chip = new StatusChip;
        chip->setText(row.status);
        chip->setTone(row.tone);
        setCellWidget(r, m_textColumns, centredCell(chip));
        setCellWidget(r, m_textColumns + 1, actionCell(row));
    }
    fitWidgetColumns();
    fitHeight();
}

void PeriodTable::fitWidgetColumns() {
    // The chip and action columns take the width of their widgets, which the header cannot measure.
    for (int c = m_textColumns; c < columnCount(); ++c) {
        // Starts from the header's own need, which is the result when there are no rows. With a
        // header of 100 and a widget of 90, the padding makes 90 + 18 = 108, so the widget
        // decides.
        int width = horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rowCount(); ++r) {
            if (QWidget* w = cellWidget(r, c)) {
                w->ensurePolished(); // the stylesheet's padding and font count
                width = std::max(width, w->sizeHint().width() + 2 * kItemPadding);
            }
        }
        horizontalHeader()->resizeSection(c, width + metrics::space2);
    }
    // The view would move its cell widgets on a later timer; place them now.
    updateEditorGeometries();
}

QWidget* PeriodTable::actionCell(const PeriodTableRow& row) {
    if (!row.canActivate) {
        auto* mark = new QWidget;
        auto* layout = new QHBoxLayout(mark);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(metrics::space1);
        layout->addWidget(new IconLabel(QStringLiteral("circle-check"), metrics::iconSmall,
                                        [](const ThemeTokens& t) { return t.good.text; }));
        auto* text = new QLabel(activeText());
        text->setTextFormat(Qt::PlainText);
        QFont f = Theme::font(TextRole::Body);
        f.setWeight(QFont::Medium);
        text->setFont(f);
        // The colour is written into the style text as a fixed value, so a changed theme shows
        // only after the cell is rebuilt, as refreshLook() does.
        text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::tokens().good.text.name()));
        layout->addWidget(text);
        return centredCell(mark);
    }
    auto* button = new BusyButton(activateText());
    button->setObjectName(QStringLiteral("makeActive"));
    button->setProperty("recordId", row.id);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(activateText() + QStringLiteral(": ") + row.cells.value(0));
    // A running activation disables the buttons of all rows, while busy concerns this row alone.
    button->setEnabled(!m_running);
    button->setBusy(row.busy);
    // Copied for the click handler, which outlives the row reference.
    const QString id = row.id;
    connect(button, &QPushButton::clicked, this, [this, id] { emit activateRequested(id); });
    return centredCell(button);
}

void PeriodTable::setActivationRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    // Does not touch the existing buttons; they take the new state at the next setRows().
    m_built = false;
}

void PeriodTable::refreshLook() {
    m_built = false;
    // Fonts and colours are fixed when cells are built, so the same rows are built again.
    setRows(QList<PeriodTableRow>(m_rows));
}

void PeriodTable::fitHeight() {
    // For example, a header of 40, a frame of 1 and three rows of 44 give 40 + 2 + 132 = 174; a
    // visible scroll bar of 12 makes it 186, as it would otherwise cover part of the last row.
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    for (int r = 0; r < rowCount(); ++r)
        height += rowHeight(r);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->sizeHint().height();
    setFixedHeight(height);
}

} // namespace zentrova
