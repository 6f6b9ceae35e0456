#include "academic/subject_import_dialog.h"

#include "shell/kit/file_drop_area.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/table_style.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// Enabled is the one flag set, so the cell looks normal but cannot be selected or edited. The
// table takes ownership of the item in setItem.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

QString SubjectImportDialog::introHtml() {
    return QStringLiteral("Upload an Excel (.xlsx or .xls) file with columns <code>Subject Name</code>, "
                          "<code>Subject Code</code>, <code>Section</code>.");
}

QString SubjectImportDialog::nameFilter() {
    return QStringLiteral("Spreadsheets (*.xlsx *.xls)");
}

SubjectImportDialog::SubjectImportDialog(SubjectsModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model)
    , m_modal(new Modal(anchor, QStringLiteral("Bulk Import Curriculum"))) {
    m_modal->setObjectName(QStringLiteral("importDialog"));
    m_modal->setWide(true);
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    m_error = new ErrorBanner(body);
    auto* intro = new QLabel(introHtml(), body);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setAccessibleName(QStringLiteral(
        "Upload an Excel (.xlsx or .xls) file with columns Subject Name, Subject Code, Section."));

    m_drop = new FileDropArea(
        QStringLiteral("file-spreadsheet"), QStringLiteral("Click to browse spreadsheet file"),
        QStringLiteral(".xlsx or .xls files only"), {QStringLiteral("xlsx"), QStringLiteral("xls")}, body);
    m_drop->setObjectName(QStringLiteral("importDropArea"));

    m_preview = new QTableWidget(0, 3, body);
    m_preview->setObjectName(QStringLiteral("importPreview"));
    m_preview->setAccessibleName(QStringLiteral("Subjects read from the file"));
    m_preview->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Section")});
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(300);
    styleTable(m_preview);

    layout->addWidget(m_error);
    layout->addWidget(intro);
    layout->addWidget(m_drop);
    layout->addWidget(m_preview);
    m_modal->setBody(body);

    kit::addCancelButton(m_modal);
    m_clear = m_modal->addButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("importClear"));
    m_import = kit::addSubmitButton(m_modal, QString(), QStringLiteral("importSubmit"));

    connect(m_modal, &Modal::closeRequested, m_model, &SubjectsModel::closeDialog);
    connect(m_drop, &FileDropArea::clicked, this, &SubjectImportDialog::browse);
    connect(m_drop, &FileDropArea::fileDropped, m_model, &SubjectsModel::readImportFile);
    connect(m_clear, &QPushButton::clicked, m_model, &SubjectsModel::clearImportRows);
    connect(m_import, &QPushButton::clicked, m_model, [model] { model->submitImport(); });
}

void SubjectImportDialog::browse() {
    // One chooser at a time: a second click while it is open does nothing.
    if (m_chooser)
        return;
    // Not the blocking static helper: the event loop keeps running while the chooser is open.
    m_chooser =
        new QFileDialog(m_modal->window(), QStringLiteral("Choose a spreadsheet"), QString(), nameFilter());
    // Deletion on close also clears the QPointer m_chooser, which lets browse open a new one
    // later.
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    // fileSelected is emitted when a file is accepted, so cancelling the chooser leaves the model
    // untouched.
    connect(m_chooser, &QFileDialog::fileSelected, m_model, &SubjectsModel::readImportFile);
    m_chooser->open();
}

void SubjectImportDialog::render(const SubjectsModel::State& s) {
    const bool open = s.dialog.isOpen(SubjectsModel::Dialog::Import);
    const bool parsed = !s.importRows.isEmpty();
    m_error->setMessage(open ? s.dialog.error : QString());
    m_drop->setVisible(!parsed);
    m_preview->setVisible(parsed);
    m_clear->setVisible(parsed);
    m_import->setVisible(parsed);
    // The table is rebuilt when the rows have changed; renders for other reasons, such as a save
    // starting, keep the cells and the scroll position.
    if (s.importRows != m_shown) {
        m_shown = s.importRows;
        m_preview->setRowCount(int(m_shown.size()));
        for (int r = 0; r < int(m_shown.size()); ++r) {
            const subjects::ImportRow& row = m_shown[r];
            // A missing code and an empty one both show as a dash; the row itself keeps the
            // difference.
            const QString code = row.subjectCode.value_or(QString());
            m_preview->setItem(r, 0, cell(row.subjectName));
            m_preview->setItem(r, 1, cell(code.isEmpty() ? QStringLiteral("\u2014") : code));
            m_preview->setItem(r, 2, cell(row.section));
        }
    }
    const QString submit = m_model->importSubmitText();
    if (!m_import->isBusy())
        m_import->setText(submit);
    m_import->setAccessibleName(submit);
    m_import->setBusy(s.saving);
    // The table shows all rows read, but the button needs at least one that importableRows keeps:
    // a file of three rows without names leaves it disabled.
    if (!s.saving)
        m_import->setEnabled(!subjects::importableRows(s.importRows).isEmpty());
    // The rows must not be cleared while they are being sent.
    m_clear->setEnabled(!s.saving);
    m_modal->setOpen(open);
    // The chooser is a window of its own; left open, it could still hand a file to the model after
    // the dialog has closed.
    if (!open && m_chooser)
        m_chooser->close();
}

} // namespace zentrova
