#pragma once

#include "people/attendance_model.h"
#include "shell/kit/table_model.h"

#include <QWidget>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace zentrova {

class AppServices;
class BusyButton;
class DateField;
class PageStack;

namespace kit {
class RecordTable;
class ScreenFrame;
} // namespace kit

// One row of the register table: the student and the mark shown.
struct RegisterRow {
    RosterStudent student;
    QString status; // empty: not marked
};

// The register table: a changed mark repaints only that row's status buttons.
class RegisterTableModel : public kit::RecordTableModel<RegisterRow> {
public:
    // Column positions, in the order of the column list given in the constructor.
    enum { StudentColumn, RegColumn, StatusColumn };
    // The first role after the base's KeyRole, so the two do not collide. It carries the row's
    // status to the delegate that paints the buttons.
    static constexpr int ChosenRole = kit::TableModel::KeyRole + 1;

    explicit RegisterTableModel(QObject* parent = nullptr);
    // Use this rather than setRows for new marks: it also announces changed marks, which the base
    // cannot see because the button words stay the same.
    void show(const QList<RegisterRow>& rows);
};

using SummaryTableModel = kit::RecordTableModel<SummaryRow>;

// The `attendance` tab: the class picker, the daily register with its status buttons and the summary
// over a range. Loads when built.
class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    // `clock` is handed on to the model.
    AttendanceScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr,
                     AttendanceModel::Clock clock = {});

    AttendanceModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QComboBox* classChoice() const { return m_class; }
    QPushButton* registerButton() const { return m_registerMode; }
    QPushButton* summaryButton() const { return m_summaryMode; }
    DateField* dateField() const { return m_date; }
    DateField* fromField() const { return m_from; }
    DateField* toField() const { return m_to; }
    QLabel* statusLine() const { return m_statusLine; }
    QPushButton* reloadButton() const { return m_reload; }
    QPushButton* markAllButton() const { return m_markAll; }
    BusyButton* saveButton() const { return m_save; }
    RegisterTableModel* registerTable() const { return m_registerRows; }
    kit::RecordTable* registerView() const { return m_registerView; }
    // Why a typed register date was not taken; the confirmation beside "Save register".
    QLabel* dateProblem() const { return m_dateProblem; }
    QLabel* saveNote() const { return m_saveNote; }
    // The status the arrow keys point at in the register's current row.
    int statusCursor() const { return m_statusCursor; }
    SummaryTableModel* summaryTable() const { return m_summaryRows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildBar();
    QWidget* buildRegisterPage();
    QWidget* buildSummaryPage();
    void dateEdited(DateField* field);
    bool registerKey(QKeyEvent* event);
    // Says why a day is refused (in the future); false when it may be used.
    bool refuseDate(const QDate& day);
    void showDateProblem(const QString& text);
    void render();

    AttendanceModel* m_model;
    kit::ScreenFrame* m_frame;
    QWidget* m_bar = nullptr;
    QComboBox* m_class = nullptr;
    QPushButton* m_registerMode = nullptr;
    QPushButton* m_summaryMode = nullptr;
    QWidget* m_dateBox = nullptr;
    QWidget* m_rangeBox = nullptr;
    DateField* m_date = nullptr;
    DateField* m_from = nullptr;
    DateField* m_to = nullptr;
    PageStack* m_pages = nullptr;
    QWidget* m_registerPage = nullptr;
    QWidget* m_summaryPage = nullptr;
    QLabel* m_statusLine = nullptr;
    QPushButton* m_reload = nullptr;
    QPushButton* m_markAll = nullptr;
    BusyButton* m_save = nullptr;
    QLabel* m_saveNote = nullptr;
    QLabel* m_dateProblem = nullptr;
    int m_statusCursor = 0;
    bool m_keepSaveFocus = false;
    RegisterTableModel* m_registerRows = nullptr;
    kit::RecordTable* m_registerView = nullptr;
    SummaryTableModel* m_summaryRows = nullptr;
    kit::RecordTable* m_summaryView = nullptr;
};

} // namespace zentrova
