#include "shell/kit/import_dialog.h"

#include "shell/kit/file_drop_area.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/table_style.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::kit {

ImportPreview::ImportPreview(QList<PreviewColumn> columns, QString problemTitle, QWidget* parent)
    : QTableView(parent)
    , m_rows(new ImportPreviewModel(std::move(columns), std::move(problemTitle), this)) {
    setModel(m_rows);
    setTabKeyNavigation(false);
    // Rows of one line: thousands of them are laid out at once; a long problem is whole in its tip.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < m_rows->columns().size(); ++i) {
        const int width = m_rows->columns().at(i).width;
        if (width > 0)
            header->resizeSection(i, width);
        else
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    }
    header->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMinimumHeight(260);
    styleTable(this);
}

ImportDialog::ImportDialog(const ImportDialogSpec& spec, QWidget* anchor)
    : QObject(anchor)
    , m_modal(new Modal(anchor, spec.title)) {
    const auto named = [&spec](QObject* o, const char* part) {
        o->setObjectName(spec.name + QLatin1String(part));
    };
    named(m_modal, "Dialog");
    m_modal->setWide(true);
    QVBoxLayout* layout = nullptr;
    QWidget* body = formBody(&layout);
    m_error = new ErrorBanner(body);
    named(m_error, "Error");
    m_intro = new QLabel(body);
    m_intro->setTextFormat(Qt::RichText);
    m_intro->setWordWrap(true);
    setIntro(spec.introHtml, spec.introText);

    m_template = new QPushButton(QStringLiteral("Download template"), body);
    named(m_template, "Template");
    m_template->setToolTip(spec.templateTip);
    Theme::setStyleClass(m_template, QStringLiteral("link"));
    m_template->setCursor(Qt::PointingHandCursor);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_template);
    templateRow->addStretch();

    m_drop = new FileDropArea(
        QStringLiteral("file-spreadsheet"), QStringLiteral("Click to browse spreadsheet file"),
        QStringLiteral(".xlsx or .xls files only"), {QStringLiteral("xlsx"), QStringLiteral("xls")}, body);
    named(m_drop, "DropArea");
    m_preview = new ImportPreview(spec.columns, spec.problemTitle, body);
    named(m_preview, "Preview");
    m_preview->setAccessibleName(spec.previewName);
    m_preview->setMinimumHeight(280);

    layout->addWidget(m_error);
    layout->addWidget(m_intro);
    layout->addLayout(templateRow);
    layout->addWidget(m_drop);
    layout->addWidget(m_preview);
    m_modal->setBody(body);

    addCancelButton(m_modal);
    m_clear = m_modal->addButton(QStringLiteral("Clear"));
    named(m_clear, "Clear");
    m_submit = addSubmitButton(m_modal, QString(), spec.name + QLatin1String("Submit"));

    connect(m_modal, &Modal::closeRequested, this, &ImportDialog::closeRequested);
    connect(m_drop, &FileDropArea::clicked, this, &ImportDialog::browse);
    connect(m_drop, &FileDropArea::fileDropped, this, &ImportDialog::fileChosen);
    connect(m_template, &QPushButton::clicked, this, &ImportDialog::templateRequested);
    connect(m_clear, &QPushButton::clicked, this, &ImportDialog::clearRequested);
    connect(m_submit, &QPushButton::clicked, this, &ImportDialog::submitRequested);
}

void ImportDialog::setIntro(const QString& html, const QString& text) {
    if (m_intro->text() == html)
        return;
    m_intro->setText(html);
    m_intro->setAccessibleName(text);
}

void ImportDialog::render(const View& v) {
    if (!v.open) {
        m_modal->setOpen(false);
        if (m_chooser)
            m_chooser->close();
        return;
    }
    m_error->setMessage(v.error);
    m_drop->setVisible(!v.read);
    m_preview->setVisible(v.read);
    m_clear->setVisible(v.read);
    m_submit->setVisible(v.read);
    if (!m_submit->isBusy())
        m_submit->setText(v.submitText);
    m_submit->setAccessibleName(v.submitText);
    m_submit->setBusy(v.busy);
    if (!v.busy)
        m_submit->setEnabled(v.sendable);
    m_clear->setEnabled(!v.busy);
    m_modal->setOpen(true);
}

void ImportDialog::browse() {
    if (m_chooser)
        return;
    // Not the blocking static helper: the event loop keeps running while the chooser is open.
    m_chooser = new QFileDialog(m_modal->window(), QStringLiteral("Choose a spreadsheet"), QString(),
                                QStringLiteral("Spreadsheets (*.xlsx *.xls)"));
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    connect(m_chooser, &QFileDialog::fileSelected, this, &ImportDialog::fileChosen);
    m_chooser->open();
}

} // namespace zentrova::kit
