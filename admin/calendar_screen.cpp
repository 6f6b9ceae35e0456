#include "admin/calendar_screen.h"

#include "core/app_services.h"
#include "core/writes/operations.h"
#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/table_model.h"
#include "shell/save_file.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Form = CalendarModel::Form;
enum Column { DateColumn, EventColumn, TypeColumn, ActionsColumn };

QVariant cell(const CalendarEvent& e, int column, int role) {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case DateColumn:
        return calendar::whenText(e);
    case EventColumn:
        return e.description.isEmpty() ? e.title : e.title + QLatin1Char('\n') + e.description;
    case TypeColumn:
        return calendar::categoryLabel(e.category);
    default:
        return {};
    }
}

} // namespace

CalendarScreen::CalendarScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new CalendarModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("calendar"), QStringLiteral("School Calendar"), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaCalendar"));
    setAccessibleName(QStringLiteral("School Calendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setSubtitle(
        QStringLiteral("Holidays, breaks, meetings and exam days. Upcoming events show on the dashboard."));
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::calendarChanges(), QStringLiteral("calendar changes"), m_frame));
    m_export = m_frame->addAction(QStringLiteral("Export to calendar"), QStringLiteral("download"),
                                  QStringLiteral("calendarExport"));
    connect(m_export, &QPushButton::clicked, this, &CalendarScreen::exportFile);
    QPushButton* add = m_frame->addAction(QStringLiteral(" Add event"), QStringLiteral("plus"),
                                          QStringLiteral("calendarAdd"), true);
    connect(add, &QPushButton::clicked, m_model, &CalendarModel::openAdd);
    m_frame->setLoadingText(QStringLiteral("Loading calendar\u2026"));
    m_frame->setEmpty(QStringLiteral("No events yet"),
                      QStringLiteral("Add holidays, mid-term breaks, PTA meetings and exam days."),
                      QStringLiteral("calendar"));

    kit::RecordTableModel<CalendarEvent>::Spec spec;
    spec.key = [](const CalendarEvent& e) {
        return e.id;
    };
    spec.name = [](const CalendarEvent& e) {
        return e.title;
    };
    spec.cell = cell;
    spec.actions = [](const CalendarEvent&) {
        return QList<kit::RowAction>{{QStringLiteral("edit"), QStringLiteral(" Edit")},
                                     {QStringLiteral("delete"), QStringLiteral("Delete"), true}};
    };
    m_rows = new kit::RecordTableModel<CalendarEvent>(
        {{QStringLiteral("Date"), 220},
         {QStringLiteral("Event"), 260},
         {QStringLiteral("Type"), 150},
         {QStringLiteral("Actions"), 160, kit::TableColumn::Kind::Actions}},
        spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("calendarTable"));
    m_table->setAccessibleName(QStringLiteral("School events"));
    m_frame->setContent(m_table);
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                if (action == QLatin1String("edit"))
                    m_model->openEdit(key);
                else
                    m_model->askDelete(key);
            });

    buildEditor();
    m_delete = new NoticeDialog(this);
    connect(m_delete, &NoticeDialog::confirmed, m_model, [this] { m_model->confirmDelete(); });
    connect(m_delete, &NoticeDialog::dismissed, m_model, &CalendarModel::cancelDelete);
    connect(m_model, &CalendarModel::changed, this, &CalendarScreen::render);
    render();
    m_model->load();
}

void CalendarScreen::buildEditor() {
    CalendarModel* m = m_model;
    m_fields = new kit::FormFields<Form>(
        kit::formBody(), [m] { return m->state().form; }, [m](const Form& f) { m->setForm(f); });
    kit::FormFields<Form>& f = *m_fields;
    m_editorError = new ErrorBanner(f.body());
    f.addWidget(m_editorError);
    FormField* title =
        f.text(&Form::title, "title", QStringLiteral("Title *"), QStringLiteral("e.g. Mid-term break"));
    static_cast<QLineEdit*>(title->input())->setMaxLength(120);
    f.row(title);
    FormField* type = f.choice(&Form::category, "category", QStringLiteral("Type"));
    QList<choices::Entry> entries;
    for (const calendar::Category& c : calendar::categories())
        entries.append({c.label, c.key});
    choices::setEntries(static_cast<QComboBox*>(type->input()), QString(), entries);
    f.row(type);
    FormField* start = f.text<DateField>(&Form::startDate, "startDate", QStringLiteral("Start date *"));
    FormField* end = f.text<DateField>(&Form::endDate, "endDate", QStringLiteral("End date"));
    f.row(start, QString(), end, QString());
    FormField* details = f.text(&Form::description, "description", QStringLiteral("Details"));
    static_cast<QLineEdit*>(details->input())->setMaxLength(500);
    f.row(details);
    f.chainTabs();
    m_editor = new Modal(this, QStringLiteral("Add event"));
    m_editor->setObjectName(QStringLiteral("calendarEditor"));
    m_editor->setBody(f.body());
    kit::addCancelButton(m_editor);
    m_save = kit::addSubmitButton(m_editor, QStringLiteral("Save"), QStringLiteral("calendarSave"));
    connect(m_editor, &Modal::closeRequested, m_model, &CalendarModel::closeEditor);
    connect(m_save, &QPushButton::clicked, m_model, [this] { m_model->save(); });
}

void CalendarScreen::exportFile() {
    const qsizetype count = m_model->state().events.items.size();
    QPointer<CalendarModel> model(m_model);
    saveBytesAs(this, QStringLiteral("school-calendar.ics"), QStringLiteral("iCalendar file (*.ics)"),
                m_model->calendarFile(), [model, count](const SaveOutcome& outcome) {
                    if (!model || outcome.status == SaveOutcome::Status::Cancelled)
                        return;
                    model->noteExported(
                        outcome.status == SaveOutcome::Status::Saved
                            ? QStringLiteral("%1 events saved to %2.")
                                  .arg(count)
                                  .arg(QDir::toNativeSeparators(outcome.path))
                            : QStringLiteral("The calendar file could not be saved: %1").arg(outcome.error));
                });
}

void CalendarScreen::render() {
    const CalendarModel::State& s = m_model->state();
    m_frame->setOrigin(s.events.origin);
    m_frame->setNotice(s.result);
    m_frame->setError(s.events.error);
    m_rows->setRows(s.events.items);
    m_export->setEnabled(!s.events.items.isEmpty());
    m_frame->showState(s.events.loading && s.events.items.isEmpty() ? kit::ScreenFrame::Shown::Loading
                       : s.events.items.isEmpty()                   ? kit::ScreenFrame::Shown::Empty
                                                                    : kit::ScreenFrame::Shown::Content);
    if (s.editorOpen) {
        m_editor->setTitle(s.editingId.isEmpty() ? QStringLiteral("Add event")
                                                 : QStringLiteral("Edit event"));
        m_fields->showForm(s.form);
        choices::select(static_cast<QComboBox*>(m_fields->input(QStringLiteral("category"))),
                        s.form.category);
    }
    m_editorError->setMessage(s.editorOpen ? s.editorError : QString());
    m_save->setBusy(s.saving, QStringLiteral("Saving\u2026"));
    m_editor->setOpen(s.editorOpen);
    const QString title = s.deleting.candidate ? s.deleting.candidate->title : QString();
    m_delete->showQuestionWhile(
        bool(s.deleting.candidate), QStringLiteral("Delete event?"),
        QStringLiteral("\u201C%1\u201D will be removed from the school calendar.").arg(title),
        QStringLiteral("Delete"));
}

} // namespace zentrova
