/*
 * Builds the form for a new period and ties it to the timetable model in both directions. What the
 * user picks goes to the model through its setters, and render brings the model's state back into
 * the fields and opens or closes the modal to match. Cancelling and submitting are passed to the
 * model too, so this class adds no slot itself. The submit button depends on the model's answer
 * and on what the two time fields hold at that moment.
 */
#include "academic/timetable_slot_dialog.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/time_field.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

TimeField* timeField(const char* name) {
    auto* field = new TimeField;
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Text that does not parse as a time leaves the field as it is. An equal time is not set again, so
// a value the field has just sent to the model is not written back into it.
void showTime(TimeField* field, const QString& text) {
    const QTime time = TimeField::parse(text);
    if (time.isValid() && field->value() != time)
        field->setValue(time);
}

} // namespace

// The anchor is the QObject parent and deletes this object with itself. The model is only
// borrowed.
TimetableSlotDialog::TimetableSlotDialog(TimetableModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_modal(new Modal(anchor, QStringLiteral("Add Period Slot"))) {
    m_modal->setObjectName(QStringLiteral("slotDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_day = new QComboBox;
    m_day->setObjectName(QStringLiteral("slotDay"));
    QList<choices::Entry> days;
    // The day's name is both the label and the value, so what itemData returns can go to the model
    // unchanged.
    for (const QString& day : timetable::days())
        days.append({day, day});
    choices::setEntries(m_day, QString(), days);
    m_subject = new QComboBox;
    m_subject->setObjectName(QStringLiteral("slotSubject"));
    m_start = timeField("slotStart");
    m_end = timeField("slotEnd");
    layout->addWidget(new FormField(QStringLiteral("Day of Week *"), m_day, body));
    layout->addWidget(new FormField(QStringLiteral("Subject *"), m_subject, body));
    auto* times = new QHBoxLayout;
    times->setSpacing(metrics::space3);
    for (auto [label, field] : {std::pair{"Start Time", m_start}, std::pair{"End Time", m_end}}) {
        auto* formField = new FormField(QString::fromLatin1(label), field, body);
        connect(field, &TypedField::problemChanged, formField, &FormField::setHint);
        times->addWidget(formField, 1);
    }
    layout->addLayout(times);
    m_modal->setBody(body);

    kit::addCancelButton(m_modal);
    m_submit = m_modal->addButton(QStringLiteral("Add to Grid"), QStringLiteral("primary"));
    m_submit->setObjectName(QStringLiteral("slotSubmit"));
    m_modal->setDefaultButton(m_submit);

    connect(m_modal, &Modal::closeRequested, m_model, &TimetableModel::closeSlotDialog);
    connect(m_submit, &QPushButton::clicked, m_model, &TimetableModel::addSlot);
    // activated fires for the user's choices but not for changes made in code, so the selecting
    // done in render does not come back to the model as an edit.
    connect(m_day, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSlotDay(m_day->itemData(i).toString()); });
    connect(m_subject, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSlotSubject(m_subject->itemData(i).toString()); });
    // Only whole times reach the model; a half-typed one holds the submit button back.
    connect(m_start, &TimeField::valueChanged, m_model, [this](const QTime& t) {
        if (t.isValid())
            m_model->setSlotStart(t.toString(QStringLiteral("HH:mm")));
        // This runs for an invalid time too: the model is not told of one, so nothing else here
        // would switch the button off.
        refreshSubmit();
    });
    connect(m_end, &TimeField::valueChanged, m_model, [this](const QTime& t) {
        if (t.isValid())
            m_model->setSlotEnd(t.toString(QStringLiteral("HH:mm")));
        refreshSubmit();
    });
}

void TimetableSlotDialog::render(const TimetableModel::State& s) {
    choices::select(m_day, s.slotForm.day);
    QList<choices::Entry> subjects;
    for (const SubjectRecord& subject : s.subjects)
        subjects.append({subject.name, subject.name});
    // The list is filled before the choice is selected, since the subject has to be among the
    // entries to be found.
    choices::setEntries(m_subject, QStringLiteral("Select subject"), subjects);
    choices::select(m_subject, s.slotForm.subject);
    showTime(m_start, s.slotForm.start);
    showTime(m_end, s.slotForm.end);
    refreshSubmit();
    m_modal->setOpen(s.slotDialogOpen);
}

void TimetableSlotDialog::refreshSubmit() {
    // The model keeps the last whole time. If 08:00 is half deleted it still holds 08:00 and may
    // agree to submit, so the fields themselves are checked as well.
    m_submit->setEnabled(m_model->canSubmitSlot() && m_start->value().isValid() && m_end->value().isValid());
}

} // namespace zentrova
