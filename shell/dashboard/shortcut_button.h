#pragma once

#include <QPushButton>

class QLabel;

namespace zentrova {

class IconLabel;

// A quick-operation shortcut: an icon tile, a title with one line of text under it, and a chevron.
class ShortcutButton : public QPushButton {
    Q_OBJECT
public:
    ShortcutButton(const QString& icon, const QString& title, const QString& text, QWidget* parent = nullptr);

    QString title() const;
    QString line() const;
    QSize sizeHint() const override;

private:
    IconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_text;
    IconLabel* m_chevron;
};

} // namespace zentrova
