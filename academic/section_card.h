#pragma once

#include "academic/periods_view.h"
#include "shell/widgets/card.h"

class QLabel;

namespace zentrova {

class StatusChip;

// One school section in the sections grid: code badge, status, name, code line and footer.
class SectionCard : public Card {
    Q_OBJECT
public:
    explicit SectionCard(QWidget* parent = nullptr);

    void setView(const periods::SectionCardView& view);

    QLabel* codeBadge() const { return m_badge; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* codeLine() const { return m_codeLine; }
    StatusChip* statusChip() const { return m_status; }

    static QString footerText();

private:
    QLabel* m_badge;
    StatusChip* m_status;
    QLabel* m_name;
    QLabel* m_codeLine;
};

} // namespace zentrova
