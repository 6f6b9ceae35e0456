#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace zentrova::kit {

// The cards of one page in up to three columns: as many across as the width and the cards' own minimum
// width leave room for (no sideways scrolling). Cards are kept and filled again, so a keystroke in a
// search only changes texts.
class CardGrid : public QWidget {
    Q_OBJECT
public:
    // `make` builds one more card in the grid (and connects it).
    explicit CardGrid(std::function<QWidget*(QWidget* grid)> make, QWidget* parent = nullptr);

    // Shows `count` cards and returns them to be filled, in order.
    template <typename Card> QList<Card*> show(qsizetype count) {
        resize(count);
        return cards<Card>();
    }
    template <typename Card> QList<Card*> cards() const {
        QList<Card*> out;
        for (qsizetype i = 0; i < m_shown; ++i)
            out.append(static_cast<Card*>(m_cards.at(i)));
        return out;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void resize(qsizetype count);
    void place();

    std::function<QWidget*(QWidget*)> m_make;
    QGridLayout* m_layout;
    QList<QWidget*> m_cards;
    qsizetype m_shown = 0;
    int m_columns = 0;
};

} // namespace zentrova::kit
