#include "people/bulk_dialogs.h"

#include "core/records/periods.h"
#include "core/spreadsheet_template.h"
#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/tick_list.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/table_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using Dialog = StudentsModel::Dialog;

// The three-argument arg() substitutes in a single pass, so a name that happens to contain "%3" is
// shown as it is and not replaced by the registration number.
QString personLine(const StudentRecord& s) {
    return QStringLiteral("%1 %2  \u00b7  %3").arg(s.firstName, s.lastName, s.registrationNumber);
}

// The students of a tick list: their ids and "Ada Obi  ·  ZA/2026/0142".
std::pair<QStringList, QStringList> tickRows(const QList<StudentRecord>& students) {
    std::pair<QStringList, QStringList> rows;
    for (const StudentRecord& s : students) {
        rows.first.append(s.id);
        rows.second.append(personLine(s));
    }
    return rows;
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    Theme::setStyleClass(l, QStringLiteral("muted"));
    return l;
}

} // namespace

// The anchor becomes the QObject parent and so deletes this object. The model is held by reference
// and has to outlive it.
BulkDialogs::BulkDialogs(StudentsModel& model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_anchor(anchor) {
    buildBulk();
    buildPromote();
    buildGraduate();
}

BulkDialogs::~BulkDialogs() = default;

QComboBox* BulkDialogs::box(const char* name) const {
    return static_cast<QComboBox*>(m_promotion->input(QString::fromLatin1(name)));
}

void BulkDialogs::buildBulk() {
    m_bulk = new kit::ImportDialog(
        {bulk::dialogTitle(), QStringLiteral("bulk"), bulk::introHtml(), bulk::introText(),
         QStringLiteral("A spreadsheet with the columns this import reads and one "
                        "example row"),
         QStringLiteral("Students read from the file"), bulk::previewColumns(), QStringLiteral("Problem")},
        m_anchor);
    connect(m_bulk, &kit::ImportDialog::closeRequested, this, [this] { m_model.closeDialog(Dialog::Bulk); });
    connect(m_bulk, &kit::ImportDialog::fileChosen, &m_model, &StudentsModel::readImportFile);
    connect(m_bulk, &kit::ImportDialog::templateRequested, this, &BulkDialogs::saveTemplate);
    connect(m_bulk, &kit::ImportDialog::clearRequested, &m_model, &StudentsModel::clearImportRows);
    connect(m_bulk, &kit::ImportDialog::submitRequested, this, [this] { m_model.submitBulk(); });
}

void BulkDialogs::buildPromote() {
    m_promote = new Modal(m_anchor, promotion::dialogTitle());
    m_promote->setObjectName(QStringLiteral("promoteDialog"));
    m_promote->setWide(true);
    StudentsModel* m = &m_model;
    m_promotion = std::make_unique<kit::FormFields<promotion::Form>>(
        kit::formBody(), [m] { return m->state().promotion; },
        [m](const promotion::Form& f) { m->setPromotionForm(f); });
    kit::FormFields<promotion::Form>& fields = *m_promotion;
    QWidget* body = fields.body();
    QVBoxLayout* layout = fields.layout();
    layout->addWidget(mutedLabel(promotion::introText(), body));
    // The exclusion list is drawn from the directory: said when it may hold only its first part.
    m_promotePartial = new kit::PartialNotice(body);
    layout->addWidget(m_promotePartial);
    FormField* from =
        fields.choice(&promotion::Form::fromClassId, "promoteFrom", QStringLiteral("Current Class *"));
    FormField* to = fields.choice(&promotion::Form::toClassId, "promoteTo", QStringLiteral("Target Class *"));
    fields.row(from, QString(), to, QString());
    fields.row(
        fields.choice(&promotion::Form::sessionId, "promoteSession", QStringLiteral("Academic Session")));

    m_excludeHeading = new QLabel(body);
    m_excludeHeading->setObjectName(QStringLiteral("promoteHeading"));
    Theme::setStyleClass(m_excludeHeading, QStringLiteral("card-title"));
    m_excludeList = new kit::TickList(QStringLiteral("promoteExclusions"),
                                      QStringLiteral("Ticked students are excluded"), body);
    m_excludeHeading->setBuddy(m_excludeList);
    m_excludeEmpty = mutedLabel(promotion::emptyText(), body);
    layout->addWidget(m_excludeHeading);
    layout->addWidget(m_excludeList);
    layout->addWidget(m_excludeEmpty);
    m_promote->setBody(body);

    kit::addCancelButton(m_promote);
    m_promoteButton = kit::addSubmitButton(m_promote, QString(), QStringLiteral("promoteSubmit"));

    connect(m_excludeList, &kit::TickList::tickChanged, &m_model, &StudentsModel::setExcluded);
    connect(m_promote, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Promote); });
    connect(m_promoteButton, &QPushButton::clicked, this, [this] { m_model.submitPromotion(); });
}

void BulkDialogs::buildGraduate() {
    m_graduate = new Modal(m_anchor, graduation::dialogTitle());
    m_graduate->setObjectName(QStringLiteral("graduateDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    layout->addWidget(mutedLabel(graduation::introText(), body));
    m_graduatePartial = new kit::PartialNotice(body);
    layout->addWidget(m_graduatePartial);
    m_gradClass = new QComboBox;
    m_gradClass->setObjectName(QStringLiteral("graduateClass"));
    layout->addWidget(new FormField(QStringLiteral("Class"), m_gradClass, body));
    m_gradList =
        new kit::TickList(QStringLiteral("graduateList"), QStringLiteral("Ticked students graduate"), body);
    m_gradEmpty = mutedLabel(graduation::emptyText(), body);
    layout->addWidget(m_gradList);
    layout->addWidget(m_gradEmpty);
    m_graduate->setBody(body);

    kit::addCancelButton(m_graduate);
    m_graduateButton = kit::addSubmitButton(m_graduate, QString(), QStringLiteral("graduateSubmit"));
    m_question = new NoticeDialog(m_anchor);

    connect(m_gradClass, &QComboBox::activated, this,
            [this](int i) { m_model.setGraduationClass(m_gradClass->itemData(i).toString()); });
    connect(m_gradList, &kit::TickList::tickChanged, &m_model, &StudentsModel::setTicked);
    connect(m_graduate, &Modal::closeRequested, this, [this] { m_model.closeDialog(Dialog::Graduate); });
    connect(m_graduateButton, &QPushButton::clicked, &m_model, &StudentsModel::askGraduate);
    connect(m_question, &NoticeDialog::confirmed, this, [this] { m_model.confirmGraduate(); });
    connect(m_question, &NoticeDialog::dismissed, &m_model, &StudentsModel::cancelGraduate);
}

void BulkDialogs::browse() {
    m_bulk->browse();
}

void BulkDialogs::saveTemplate() {
    StudentsModel* model = &m_model;
    saveFileAs(
        m_anchor, bulk::templateFileName(), QStringLiteral("Excel workbook (*.xlsx)"),
        [example = bulk::templateExample(m_model.state().classes)](const QString& path) {
            return writeTemplate(path, bulk::templateHeaders(), example);
        },
        [model](const SaveOutcome& outcome) {
            if (outcome.status == SaveOutcome::Status::Failed)
                model->setBulkError(QStringLiteral("Could not save the template: %1").arg(outcome.error));
        });
}

void BulkDialogs::render() {
    const StudentsModel::State& s = m_model.state();
    renderBulk(s);
    renderPromote(s);
    renderGraduate(s);
}

// A closed dialog is left as it was: the directory re-renders on every keystroke, and a dialog is brought
// up to date when it opens.
void BulkDialogs::renderBulk(const StudentsModel::State& s) {
    if (!s.dialog.isOpen(Dialog::Bulk)) {
        m_bulk->render({});
        return;
    }
    // The example class is one of this school's, as in the template.
    const QString example = bulk::exampleClass(s.classes);
    m_bulk->setIntro(bulk::introHtml(example), bulk::introText(example));
    if (s.importRows != m_shownRows) {
        m_shownRows = s.importRows;
        m_bulk->setRows(bulk::previewRows(m_shownRows));
    }
    const int kept = int(bulk::keptRows(s.importRows).size());
    QString error = s.dialog.error;
    for (const QString& e : s.importErrors)
        error += QStringLiteral("\n\u2022 ") + e;
    // What is left out is said, not dropped quietly.
    if (const QString dropped = bulk::droppedText(int(s.importRows.size()) - kept); !dropped.isEmpty())
        error = error.isEmpty() ? dropped : error + QStringLiteral("\n") + dropped;
    m_bulk->render({true, error, !s.importRows.isEmpty(), bulk::submitText(kept), s.saving, true});
}

void BulkDialogs::renderPromote(const StudentsModel::State& s) {
    if (!s.dialog.isOpen(Dialog::Promote)) {
        m_promote->setOpen(false);
        return;
    }
    const promotion::Form& f = s.promotion;
    choices::setEntries(promoteFrom(), QStringLiteral("Select source class"),
                        promotion::sourceEntries(s.classes, s.students.items));
    choices::setEntries(promoteTo(), QStringLiteral("Select target class"),
                        promotion::targetEntries(s.classes));
    QList<choices::Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    choices::setEntries(promoteSession(), QString(), sessions);
    m_promotion->showForm(f);

    m_promotePartial->setCoverage(s.students.coverage);
    const bool chosen = !f.fromClassId.isEmpty();
    const QList<StudentRecord> listed = m_model.promotionList();
    m_excludeHeading->setVisible(chosen);
    m_excludeHeading->setText(promotion::listHeading(int(listed.size())));
    m_excludeList->setVisible(chosen && !listed.isEmpty());
    m_excludeEmpty->setVisible(chosen && listed.isEmpty());
    const auto [ids, texts] = tickRows(listed);
    m_excludeList->show(ids, texts, [&f](const QString& id) { return f.excluded.contains(id); });

    const QString submit = promotion::submitText(m_model.promotionCount());
    if (!m_promoteButton->isBusy())
        m_promoteButton->setText(submit);
    m_promoteButton->setAccessibleName(submit);
    m_promoteButton->setBusy(s.promoting);
    if (!s.promoting)
        m_promoteButton->setEnabled(chosen && !f.toClassId.isEmpty());
    m_promote->setOpen(true);
}

void BulkDialogs::renderGraduate(const StudentsModel::State& s) {
    if (!s.dialog.isOpen(Dialog::Graduate)) {
        m_question->showQuestionWhile(false, QString(), QString(), QString());
        m_graduate->setOpen(false);
        return;
    }
    const graduation::Form& f = s.graduation;
    choices::setEntries(m_gradClass, QStringLiteral("Select class"), promotion::targetEntries(s.classes),
                        choices::Prompt::Choosable);
    choices::select(m_gradClass, f.classId);
    m_graduatePartial->setCoverage(s.students.coverage);
    const bool chosen = !f.classId.isEmpty();
    const QList<StudentRecord> candidates = m_model.graduationCandidates();
    m_gradList->setVisible(chosen && !candidates.isEmpty());
    m_gradEmpty->setVisible(chosen && candidates.isEmpty());
    const auto [ids, texts] = tickRows(candidates);
    m_gradList->show(ids, texts, [&f](const QString& id) { return !f.unticked.contains(id); });

    const int count = m_model.graduationCount();
    const QString submit = graduation::submitText(count);
    if (!m_graduateButton->isBusy())
        m_graduateButton->setText(submit);
    m_graduateButton->setAccessibleName(submit);
    m_graduateButton->setBusy(s.graduate.busy);
    if (!s.graduate.busy)
        m_graduateButton->setEnabled(count > 0);
    m_graduate->setOpen(true);
    m_question->showQuestionWhile(s.graduate.asking(), graduation::dialogTitle(), graduation::question(count),
                                  QStringLiteral("Graduate"));
}

} // namespace zentrova
