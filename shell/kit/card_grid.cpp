#include "shell/kit/card_grid.h"

#include "shell/kit/screen_parts.h"
#include "shell/theme.h"

#include <QGridLayout>

#include <algorithm>

namespace zentrova::kit {

namespace {

// Widths at which another column of cards fits.
constexpr int kThreeAcross = 900;
constexpr int kTwoAcross = 560;

} // namespace

CardGrid::CardGrid(std::function<QWidget*(QWidget* grid)> make, QWidget* parent)
    : QWidget(parent)
    , m_make(std::move(make))
    , m_layout(new QGridLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(metrics::cardGap);
}

void CardGrid::resize(qsizetype count) {
    while (m_cards.size() < count) {
        QWidget* card = m_make(this);
        card->hide();
        m_cards.append(card);
    }
    if (count != m_shown) {
        m_shown = count;
        m_columns = 0; // place them again
    }
    place();
}

void CardGrid::place() {
    const int w = width();
    int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (!m_cards.isEmpty()) {
        const int card = m_cards.first()->minimumSizeHint().width();
        const int gap = std::max(0, m_layout->horizontalSpacing());
        while (columns > 1 && columns * card + (columns - 1) * gap > w)
            --columns;
    }
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Cards beyond the page's stay hidden for the next page that needs them.
    for (QWidget* card : std::as_const(m_cards))
        card->hide();
    placeInColumns(m_layout, m_cards, m_shown, columns, 3);
    for (qsizetype i = 0; i < m_shown; ++i)
        m_cards[i]->show();
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

} // namespace zentrova::kit
