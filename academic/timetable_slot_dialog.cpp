#include "academic/timetable_slot_dialog.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");

QTimeEdit* timeEdit(const char* name) {
    auto* edit = new QTimeEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(kTimeFormat);
    edit->setFont(Theme::font(TextRole::Body, true));
    // Typed, or stepped with the arrow keys and the wheel; the theme draws no spin arrows.
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

void showTime(QTimeEdit* edit, const QString& text) {
    const QTime time = QTime::fromString(text, kTimeFormat);
    if (time.isValid() && edit->time() != time) {
        edit->blockSignals(true);
        edit->setTime(time);
        edit->blockSignals(false);
    }
}

} // namespace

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
    for (const QString& day : timetable::days())
        days.append({day, day});
    choices::setEntries(m_day, QString(), days);
    m_subject = new QComboBox;
    m_subject->setObjectName(QStringLiteral("slotSubject"));
    m_start = timeEdit("slotStart");
    m_end = timeEdit("slotEnd");
    layout->addWidget(new FormField(QStringLiteral("Day of Week *"), m_day, body));
    layout->addWidget(new FormField(QStringLiteral("Subject *"), m_subject, body));
    auto* times = new QHBoxLayout;
    times->setSpacing(metrics::space3);
    times->addWidget(new FormField(QStringLiteral("Start Time"), m_start, body), 1);
    times->addWidget(new FormField(QStringLiteral("End Time"), m_end, body), 1);
    layout->addLayout(times);
    m_modal->setBody(body);

    kit::addCancelButton(m_modal);
    m_submit = m_modal->addButton(QStringLiteral("Add to Grid"), QStringLiteral("primary"));
    m_submit->setObjectName(QStringLiteral("slotSubmit"));
    m_modal->setDefaultButton(m_submit);

    connect(m_modal, &Modal::closeRequested, m_model, &TimetableModel::closeSlotDialog);
    connect(m_submit, &QPushButton::clicked, m_model, &TimetableModel::addSlot);
    connect(m_day, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSlotDay(m_day->itemData(i).toString()); });
    connect(m_subject, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSlotSubject(m_subject->itemData(i).toString()); });
    connect(m_start, &QTimeEdit::timeChanged, m_model,
            [this](const QTime& t) { m_model->setSlotStart(t.toString(kTimeFormat)); });
    connect(m_end, &QTimeEdit::timeChanged, m_model,
            [this](const QTime& t) { m_model->setSlotEnd(t.toString(kTimeFormat)); });
}

void TimetableSlotDialog::render(const TimetableModel::State& s) {
    choices::select(m_day, s.slotForm.day);
    QList<choices::Entry> subjects;
    for (const SubjectRecord& subject : s.subjects)
        subjects.append({subject.name, subject.name});
    choices::setEntries(m_subject, QStringLiteral("Select subject"), subjects);
    choices::select(m_subject, s.slotForm.subject);
    showTime(m_start, s.slotForm.start);
    showTime(m_end, s.slotForm.end);
    m_submit->setEnabled(m_model->canSubmitSlot());
    m_modal->setOpen(s.slotDialogOpen);
}

} // namespace zentrova
