#pragma once

#include "admin/activity_model.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace zentrova {

class AppServices;
namespace kit {
class ScreenFrame;
}

// The activity log tab: the filter bar, the page's activities grouped by day, the pager.
class ActivityScreen : public QWidget {
    Q_OBJECT
public:
    ActivityScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ActivityModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QComboBox* moduleFilter() const { return m_module; }
    QComboBox* statusFilter() const { return m_status; }
    QLineEdit* search() const { return m_search; }
    QLabel* count() const { return m_count; }
    QWidget* groups() const { return m_groups; }

private:
    void render();

    ActivityModel* m_model;
    kit::ScreenFrame* m_frame;
    QLineEdit* m_search = nullptr;
    QComboBox* m_module = nullptr;
    QComboBox* m_status = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_groups = nullptr;
    QVBoxLayout* m_groupsLayout = nullptr;
    QList<Activity> m_drawn;
    bool m_drawnOnce = false;
};

} // namespace zentrova
