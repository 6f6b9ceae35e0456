#pragma once

#include "assessment/scoresheet_rules.h"
#include "shell/widgets/card.h"

class QLabel;
class QPushButton;

namespace zentrova {

class GradeBadge;

// One student's card of the score sheet: scores to one decimal, the total out of 100 and the grade.
class ScoreCard : public Card {
    Q_OBJECT
public:
    explicit ScoreCard(QWidget* parent = nullptr);
    void setRow(const scoresheet::Row& row, int noOfCa, const grading::Scale& scale);
    QString studentId() const { return m_studentId; }
    GradeBadge* badge() const { return m_badge; }
    QPushButton* editButton() const { return m_edit; }
    QLabel* totalLabel() const { return m_total; }
    QLabel* remarkLabel() const { return m_remark; }
    // The score lines shown, "CA 1" ... "Exam" with their values.
    QStringList lines() const;

signals:
    void editRequested(const QString& studentId);

private:
    QString m_studentId;
    QLabel* m_name;
    QLabel* m_reg;
    GradeBadge* m_badge;
    QList<QLabel*> m_lineNames;
    QList<QLabel*> m_lineValues;
    QLabel* m_total;
    QLabel* m_remark;
    QPushButton* m_edit;
};

} // namespace zentrova
