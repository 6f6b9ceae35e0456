#pragma once

#include "people/staff_records.h"
#include "shell/widgets/card.h"

#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace zentrova {

class StatusChip;

// One member on the staff screen: avatar, name, role and status, e-mail, phone and subjects, and the
// profile, edit, reset and status buttons (the last three only where the manager may use them). Filled
// again in place when the page changes.
class StaffCard : public Card {
    Q_OBJECT
public:
    explicit StaffCard(QWidget* parent = nullptr);

    void setMember(const StaffMember& m, bool manageable);
    const QString& memberId() const { return m_id; }

    QLabel* nameLabel() const { return m_name; }
    StatusChip* roleChip() const { return m_role; }
    StatusChip* statusChip() const { return m_status; }
    QLabel* emailLabel() const { return m_email; }
    QLabel* subjectsLabel() const { return m_subjects; }
    QPushButton* profileButton() const { return m_profile; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* toggleButton() const { return m_toggle; }

signals:
    void profileRequested(const QString& id);
    void editRequested(const QString& id);
    void resetRequested(const QString& id);
    void toggleRequested(const QString& id);

private:
    QString m_id;
    std::optional<std::pair<StaffMember, bool>> m_shown;
    QLabel* m_avatar;
    QLabel* m_name;
    StatusChip* m_role;
    StatusChip* m_status;
    QLabel* m_email;
    QLabel* m_phone;
    QLabel* m_subjects;
    QPushButton* m_profile;
    QPushButton* m_edit;
    QPushButton* m_reset;
    QPushButton* m_toggle;
};

} // namespace zentrova
