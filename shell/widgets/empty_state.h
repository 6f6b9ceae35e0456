#pragma once

#include <QWidget>

class QLabel;

namespace zentrova {

class IconLabel;

// Centred icon, title and optional description for a list or area with nothing to show.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyState(const QString& title, const QString& description = {},
                        const QString& icon = QStringLiteral("inbox"), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    void setIcon(const QString& icon);
    QString title() const;
    QString description() const;

private:
    IconLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
};

} // namespace zentrova
