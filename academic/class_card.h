#pragma once

#include "academic/class_records.h"
#include "shell/widgets/card.h"

class QLabel;
class QPushButton;

namespace zentrova {

class StatusChip;

// One class arm on the classes screen: section, code and arm, form master and creator, status and the
// "Master", edit and delete buttons. Filled again in place when the page changes.
class ClassCard : public Card {
    Q_OBJECT
public:
    explicit ClassCard(QWidget* parent = nullptr);

    void setArm(const ClassArm& arm);
    const QString& armId() const { return m_armId; }

    QLabel* sectionLabel() const { return m_section; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* formMasterLabel() const { return m_formMaster; }
    QLabel* createdByLabel() const { return m_createdBy; }
    StatusChip* statusChip() const { return m_status; }
    QPushButton* masterButton() const { return m_master; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }

signals:
    void masterRequested(const QString& armId);
    void editRequested(const QString& armId);
    void deleteRequested(const QString& armId);

private:
    QString m_armId;
    QLabel* m_section;
    QLabel* m_title;
    QLabel* m_formMaster = nullptr;
    QLabel* m_createdBy = nullptr;
    StatusChip* m_status;
    QPushButton* m_master;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

} // namespace zentrova
