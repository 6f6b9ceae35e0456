#pragma once

#include "shell/theme_tokens.h"

#include <QFrame>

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

    QString title() const;
    QString subtitle() const;
    QString badge() const;

private:
    IconLabel* m_icon;
    QLabel* m_title;
    StatusChip* m_badge;
    QLabel* m_subtitle;
    QHBoxLayout* m_actions;
};

} // namespace zentrova
