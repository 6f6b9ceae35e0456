/*
 * Builds the score entry, import and alert dialogs once, in the constructor, and afterwards only
 * adjusts them. User actions go to the model as signals; the model changes its state, and render()
 * copies that state back into the widgets. Whether a dialog is open is part of that state too, so
 * a cancel or a submit takes effect on screen through render(). Since render() has to run after a
 * state change, and typing changes state, it is written to leave a field in use undisturbed.
 */
#include "assessment/scoresheet_dialogs.h"

#include "assessment/score_table.h"
#include "shell/kit/file_drop_area.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zentrova {

using scoresheet::Field;

ScoreSheetDialogs::ScoreSheetDialogs(ScoreSheetModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_alert(new NoticeDialog(anchor)) {
    buildScore(anchor);
    buildImport(anchor);
    connect(m_alert, &NoticeDialog::dismissed, m_model, &ScoreSheetModel::dismissImportAlert);
}

void ScoreSheetDialogs::buildScore(QWidget* anchor) {
    m_score = new Modal(anchor);
    m_score->setObjectName(QStringLiteral("scoreDialog"));
    m_score->setWide(true); // four fields in one row
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_reg = new QLabel(body);
    Theme::setStyleClass(m_reg, QStringLiteral("caption"));
    layout->addWidget(m_reg);
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space3);
    // All four inputs are made up front, whatever the school's number of CAs; render() hides the
    // ones not in use, so a changed setting needs no rebuild.
    for (Field field : {Field::Ca1, Field::Ca2, Field::Ca3, Field::Exam}) {
        auto* input = new ScoreField(scoresheet::maxScore(field));
        auto* formField = new FormField(scoresheet::fieldLabel(field), input, body);
        m_fields.insert(field, input);
        m_formFields.insert(field, formField);
        row->addWidget(formField);
        // Having m_model as the receiver ends the connection when the model is destroyed, so the
        // lambda cannot call a dead model.
        connect(input->edit(), &QLineEdit::textChanged, m_model,
                [this, field](const QString& text) { m_model->setDialogText(field, text); });
    }
    layout->addLayout(row);
    auto* figures = new QHBoxLayout;
    auto* totalName = new QLabel(QStringLiteral("Calculated Total"), body);
    Theme::setStyleClass(totalName, QStringLiteral("label"));
    m_total = new QLabel(body);
    m_total->setObjectName(QStringLiteral("scoreDialogTotal"));
    auto* gradeName = new QLabel(QStringLiteral("Projected Grade"), body);
    Theme::setStyleClass(gradeName, QStringLiteral("label"));
    m_grade = new QLabel(body);
    m_grade->setObjectName(QStringLiteral("scoreDialogGrade"));
    QFont strong = Theme::font(TextRole::CardTitle);
    strong.setWeight(QFont::Bold);
    m_total->setFont(strong);
    m_grade->setFont(strong);
    auto* left = new QVBoxLayout;
    left->addWidget(totalName);
    left->addWidget(m_total);
    auto* right = new QVBoxLayout;
    right->addWidget(gradeName);
    right->addWidget(m_grade);
    figures->addLayout(left, 1);
    figures->addLayout(right, 1);
    layout->addLayout(figures);
    m_score->setBody(body);
    kit::addCancelButton(m_score);
    m_update =
        kit::addSubmitButton(m_score, QStringLiteral("Update Score"), QStringLiteral("scoreDialogUpdate"));
    // The result is not needed here: a refused submit leaves its problems in the model's state,
    // and render() shows them under the fields.
    connect(m_update, &QPushButton::clicked, m_model, [this] { m_model->submitScoreDialog(); });
    // The model drops its dialog on this request, and render() then calls setOpen(false).
    connect(m_score, &Modal::closeRequested, m_model, &ScoreSheetModel::closeScoreDialog);
}

void ScoreSheetDialogs::buildImport(QWidget* anchor) {
    m_import = new Modal(anchor, QStringLiteral("Import Score Sheet Excel"));
    m_import->setObjectName(QStringLiteral("scoreImportDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_importText = new QLabel(body);
    m_importText->setWordWrap(true);
    m_importText->setTextFormat(Qt::PlainText);
    m_drop = new FileDropArea(
        QStringLiteral("file-spreadsheet"), QStringLiteral("Click to browse or drop score sheet Excel"),
        QStringLiteral(".xlsx or .xls files only"), {QStringLiteral("xlsx"), QStringLiteral("xls")}, body);
    m_drop->setObjectName(QStringLiteral("scoreImportDrop"));
    layout->addWidget(m_importText);
    layout->addWidget(m_drop);
    m_import->setBody(body);
    kit::addCancelButton(m_import);
    connect(m_import, &Modal::closeRequested, m_model, &ScoreSheetModel::closeImport);
    connect(m_drop, &FileDropArea::clicked, this, &ScoreSheetDialogs::browse);
    // A dropped file and a chosen one both end in importFile(), so they are read and refused
    // alike.
    connect(m_drop, &FileDropArea::fileDropped, m_model,
            [this](const QString& path) { m_model->importFile(path); });
}

// Opens at most one file chooser. m_chooser turns null by itself when the closed dialog is
// deleted, which lets the next click open a new one.
void ScoreSheetDialogs::browse() {
    if (m_chooser)
        return;
    m_chooser = new QFileDialog(m_import->window(), QStringLiteral("Choose a score sheet"), QString(),
                                QStringLiteral("Excel files (*.xlsx *.xls)"));
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    connect(m_chooser, &QFileDialog::fileSelected, m_model,
            [this](const QString& path) { m_model->importFile(path); });
    // open() returns at once, so the choice arrives later through fileSelected and not as a return
    // value.
    m_chooser->open();
}

void ScoreSheetDialogs::render() {
    const ScoreSheetModel::State& s = m_model->state();
    const int noOfCa = m_model->noOfCa();
    if (s.dialog) {
        const scoresheet::Row* row = m_model->row(s.dialog->studentId);
        // True on the first pass for a student or after the modal was closed. Title, focus and
        // selection are set only then; doing it on each pass would reselect CA 1 while the user
        // types, and the next key would replace the text.
        const bool fresh = m_shownStudent != s.dialog->studentId || !m_score->isOpen();
        if (fresh && row) {
            m_shownStudent = s.dialog->studentId;
            m_score->setTitle(row->name);
            m_reg->setText(QStringLiteral("Reg No: ") + row->regNumber);
        }
        const QList<Field> used = scoresheet::fieldsFor(noOfCa);
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
            const bool shown = used.contains(it.key());
            m_formFields.value(it.key())->setVisible(shown);
            // Typed text already matches; only a change from elsewhere is written into the field.
            const QString text = s.dialog->text.value(it.key());
            // setText() moves the cursor to the end, so a field that already matches is left
            // alone. Hidden fields are skipped, as the dialog holds no text for them.
            if (shown && it.value()->edit()->text() != text) {
                // The text comes from the model, so it must not be reported back to it as typing.
                const QSignalBlocker block(it.value()->edit());
                it.value()->edit()->setText(text);
            }
            // A field without an entry yields an empty string here, which also takes away a
            // problem that has since been cleared.
            m_formFields.value(it.key())->setProblem(s.dialog->problems.value(it.key()));
        }
        const double total = m_model->dialogTotal();
        const grading::Grade grade = m_model->scale().grade(total);
        m_total->setText(scoresheet::oneDecimal(total) + QStringLiteral(" / 100"));
        // The two-argument arg() fills both places in one pass, so a percent sign inside a grade
        // name is not taken for a place marker.
        m_grade->setText(QStringLiteral("%1 (%2)").arg(grade.displayGrade, grade.waec));
        if (fresh) {
            m_score->setOpen(true);
            m_fields.value(Field::Ca1)->setFocus();
            m_fields.value(Field::Ca1)->selectAll();
        }
    } else {
        m_shownStudent.clear();
        m_score->setOpen(false);
    }
    // Set on each pass because the listed columns depend on the current number of CAs.
    m_importText->setText(scoresheet::importText(noOfCa));
    m_import->setOpen(s.importOpen);
    // The chooser belongs to the import dialog and must not stay open after it, for instance when
    // a file was dropped meanwhile.
    if (!s.importOpen && m_chooser)
        m_chooser->close();
    m_alert->showAlertWhile(QStringLiteral("Import failed"), s.importAlert);
}

} // namespace zentrova
