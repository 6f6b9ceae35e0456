#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace zentrova {

// One period in a day's column: the subject, the times and a remove button that shows while the pointer
// is over the period or the period has the keyboard focus (Delete removes it too).
class TimetableSlotItem : public QFrame {
    Q_OBJECT
public:
    TimetableSlotItem(const QString& subject, const QString& times, QWidget* parent = nullptr);

    QPushButton* removeButton() const { return m_remove; }
    QString subject() const;
    QString times() const;
    // Marks the period as clashing, its reasons on hover and in its accessible description; none unmarks.
    void setClashes(const QStringList& reasons);
    const QStringList& clashes() const { return m_clashes; }

signals:
    void removeRequested();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateRemoveButton();

    QLabel* m_subject;
    QLabel* m_times;
    QPushButton* m_remove;
    class IconLabel* m_warning = nullptr;
    QStringList m_clashes;
    bool m_hovered = false;
};

} // namespace zentrova
