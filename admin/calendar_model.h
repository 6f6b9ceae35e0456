#pragma once

#include "core/queued_mutation.h"
#include "core/records/calendar.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The school calendar: the events in the service's order, the editor, the delete question and the
// calendar-file export.
class CalendarModel : public kit::ScreenModel {
    Q_OBJECT
public:
    struct Form {
        QString title;
        QString category = QStringLiteral("event");
        QString startDate; // as typed in the date fields
        QString endDate;
        QString description;
    };
    struct State {
        kit::ListState<CalendarEvent> events;
        QString result; // the green line; stays until replaced
        bool editorOpen = false;
        QString editingId; // empty when adding
        Form form;
        QString editorError;
        kit::ConfirmState<CalendarEvent> deleting;
        bool saving = false;
    };

    explicit CalendarModel(AppServices& services, QObject* parent = nullptr);
    const State& state() const { return m_state; }

    QCoro::Task<> load(bool silent = false);
    void openAdd();
    void openEdit(const QString& id);
    void closeEditor();
    void setForm(const Form& form);
    QCoro::Task<bool> save();
    void askDelete(const QString& id);
    void cancelDelete();
    QCoro::Task<bool> confirmDelete();
    // The listed events as an iCalendar file; stamped now.
    QByteArray calendarFile() const;
    void noteExported(const QString& result);

    static MutationDescriptor saveWrite(const QString& id, const Form& form);
    static MutationDescriptor deleteWrite(const QString& id);

private:
    State m_state;
};

namespace calendar {

// The checks before a save, in order; empty when it may be sent.
QString formProblem(const CalendarModel::Form& form);

} // namespace calendar

} // namespace zentrova
