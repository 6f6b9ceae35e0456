/*
 * Joins a modal form to the timetable model, which keeps the entered values; render has to be
 * called for a changed state to reach the fields.
 */
#pragma once

#include "academic/timetable_model.h"

#include <QObject>

class QComboBox;
class QPushButton;

namespace zentrova {

class Modal;
class TimeField;

// "Add Period Slot": day, subject of the section and the two times.
class TimetableSlotDialog : public QObject {
    Q_OBJECT
public:
    TimetableSlotDialog(TimetableModel* model, QWidget* anchor);

    void render(const TimetableModel::State& state);

    Modal* modal() const { return m_modal; }
    QComboBox* dayChoice() const { return m_day; }
    QComboBox* subjectChoice() const { return m_subject; }
    TimeField* startEdit() const { return m_start; }
    TimeField* endEdit() const { return m_end; }
    QPushButton* submitButton() const { return m_submit; }

private:
    // Called after a render and after a change in either time field.
    void refreshSubmit();

    // Not owned, and used by the form's signal handlers as well as by render.
    TimetableModel* m_model;
    Modal* m_modal;
    QComboBox* m_day;
    QComboBox* m_subject;
    TimeField* m_start;
    TimeField* m_end;
    QPushButton* m_submit;
};

} // namespace zentrova
