#pragma once

#include "shell/theme_tokens.h"

#include <QFrame>

class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace zentrova {

class IconLabel;
class StatusChip;

// The block at the top of a screen: icon tile, title with an optional badge, optional subtitle below,
// and the screen's actions on the right.
class PageHeader : public QFrame {
    Q_OBJECT
public:
    PageHeader(const QString& icon, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setIcon(const QString& icon);
    void setSubtitle(const QString& subtitle);                   // empty hides it
    void setBadge(const QString& badge, Tone tone = Tone::Info); // empty hides it
    void addAction(QWidget* action);
    // A narrow screen puts the actions on a row of their own under the title, keeping their words.
    void setActionsBelow(bool below);
    bool actionsBelow() const { return m_actionsBelow; }

    QString title() const;
    QString subtitle() const;
    QString badge() const;

private:
    IconLabel* m_icon;
    QLabel* m_title;
    StatusChip* m_badge;
    QLabel* m_subtitle;
    QHBoxLayout* m_actions;
    QGridLayout* m_grid;
    bool m_actionsBelow = false;
};

} // namespace zentrova
