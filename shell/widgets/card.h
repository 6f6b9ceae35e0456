#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace zentrova {

// A white rounded panel with the card padding; an optional title above its content.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    explicit Card(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Where the content goes.
    QVBoxLayout* body() const { return m_body; }
    void addWidget(QWidget* widget, int stretch = 0);

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};

} // namespace zentrova
