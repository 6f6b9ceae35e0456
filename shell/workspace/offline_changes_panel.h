#pragma once

#include <QFrame>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class StatusFooterModel;
struct ChangeRowView;

// The list of changes made offline, opened from the footer above its right end: one row per queued
// mutation with its state, and " Try again" / " Discard" for the rejected ones.
class OfflineChangesPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    explicit OfflineChangesPanel(StatusFooterModel& model, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* syncNowButton() const { return m_syncNow; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* emptyLabel() const { return m_empty; }
    // What may be lost (a damaged queue, memory-only storage, other people's changes); hidden when nothing.
    QLabel* riskLabel() const { return m_risk; }
    // Says that writes in doubt are being checked; hidden otherwise.
    QLabel* checkingLabel() const { return m_checking; }
    // One frame per row, in queue order; each carries its mutation's id in the "localId" property.
    const QList<QFrame*>& rowFrames() const { return m_rows; }
    QPushButton* retryButton(const QString& localId) const;
    QPushButton* discardButton(const QString& localId) const;

    void render();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* buildRow(const ChangeRowView& row);
    QPushButton* rowButton(const QString& localId, const char* role) const;
    void refreshLook();

    StatusFooterModel& m_model;
    QLabel* m_title;
    QPushButton* m_syncNow;
    QPushButton* m_close;
    QLabel* m_empty;
    QLabel* m_risk;
    QLabel* m_checking;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowLayout;
    QList<QFrame*> m_rows;
    QStringList m_signature;
};

} // namespace zentrova
