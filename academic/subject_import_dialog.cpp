#include "academic/subject_import_dialog.h"

#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/modal.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The first local spreadsheet file of a drag, else empty.
QString droppedSpreadsheet(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (url.isLocalFile() && (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls")))
            return url.toLocalFile();
    }
    return {};
}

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
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(metrics::space4);
    m_error = new ErrorBanner(body);
    auto* intro = new QLabel(introHtml(), body);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setAccessibleName(QStringLiteral(
        "Upload an Excel (.xlsx or .xls) file with columns Subject Name, Subject Code, Section."));

    m_drop = new QPushButton(body);
    m_drop->setObjectName(QStringLiteral("importDropArea"));
    m_drop->setProperty("dropArea", true);
    m_drop->setCursor(Qt::PointingHandCursor);
    m_drop->setAcceptDrops(true);
    m_drop->installEventFilter(this);
    m_drop->setMinimumHeight(150);
    m_drop->setAccessibleName(QStringLiteral("Click to browse spreadsheet file"));
    m_drop->setAccessibleDescription(QStringLiteral(".xlsx or .xls files only"));
    auto* dropLayout = new QVBoxLayout(m_drop);
    dropLayout->setSpacing(metrics::space1);
    auto* icon = new IconLabel(QStringLiteral("file-spreadsheet"), 32,
                               [](const ThemeTokens& t) { return t.accent; }, m_drop);
    auto* dropTitle = new QLabel(QStringLiteral("Click to browse spreadsheet file"), m_drop);
    QFont strong = Theme::font(TextRole::Body);
    strong.setWeight(QFont::DemiBold);
    dropTitle->setFont(strong);
    auto* dropHint = new QLabel(QStringLiteral(".xlsx or .xls files only"), m_drop);
    Theme::setStyleClass(dropHint, QStringLiteral("caption"));
    for (QLabel* l : {static_cast<QLabel*>(icon), dropTitle, dropHint}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    dropLayout->addStretch(1);
    dropLayout->addWidget(icon);
    dropLayout->addWidget(dropTitle);
    dropLayout->addWidget(dropHint);
    dropLayout->addStretch(1);

    m_preview = new QTableWidget(0, 3, body);
    m_preview->setObjectName(QStringLiteral("importPreview"));
    m_preview->setAccessibleName(QStringLiteral("Subjects read from the file"));
    m_preview->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Section")});
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setMinimumHeight(220);
    Theme::styleTable(m_preview);

    layout->addWidget(m_error);
    layout->addWidget(intro);
    layout->addWidget(m_drop);
    layout->addWidget(m_preview);
    m_modal->setBody(body);

    QPushButton* cancel = m_modal->addButton(QStringLiteral("Cancel"));
    m_clear = m_modal->addButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("importClear"));
    m_import = new BusyButton;
    m_import->setObjectName(QStringLiteral("importSubmit"));
    Theme::setStyleClass(m_import, QStringLiteral("primary"));
    m_import->setCursor(Qt::PointingHandCursor);
    m_modal->addFooterWidget(m_import);
    m_modal->setDefaultButton(m_import);

    connect(Theme::instance(), &Theme::changed, this, &SubjectImportDialog::refreshLook);
    refreshLook();
    connect(cancel, &QPushButton::clicked, m_modal, &Modal::requestClose);
    connect(m_modal, &Modal::closeRequested, m_model, &SubjectsModel::closeDialog);
    connect(m_drop, &QPushButton::clicked, this, &SubjectImportDialog::browse);
    connect(m_clear, &QPushButton::clicked, m_model, &SubjectsModel::clearImportRows);
    connect(m_import, &QPushButton::clicked, m_model, [model] { model->submitImport(); });
}

void SubjectImportDialog::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    m_drop->setStyleSheet(QStringLiteral("QPushButton { border: 2px dashed %1; border-radius: 12px; background: %2; }"
                                         "QPushButton:hover, QPushButton:focus { border-color: %3; }")
                              .arg(t.border.name(), t.surfaceMuted.name(), t.accent.name()));
}

void SubjectImportDialog::browse() {
    if (m_chooser)
        return;
    // Not the blocking static helper: the event loop keeps running while the chooser is open.
    m_chooser = new QFileDialog(m_modal->window(), QStringLiteral("Choose a spreadsheet"), QString(), nameFilter());
    m_chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser->setFileMode(QFileDialog::ExistingFile);
    m_chooser->setAcceptMode(QFileDialog::AcceptOpen);
    connect(m_chooser, &QFileDialog::fileSelected, m_model, &SubjectsModel::readImportFile);
    m_chooser->open();
}

bool SubjectImportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_drop) {
        if (event->type() == QEvent::DragEnter) {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (!droppedSpreadsheet(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedSpreadsheet(drop->mimeData());
            if (!path.isEmpty()) {
                drop->acceptProposedAction();
                m_model->readImportFile(path);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SubjectImportDialog::render(const SubjectsModel::State& s) {
    const bool open = s.dialog == SubjectsModel::Dialog::Import;
    const bool parsed = !s.importRows.isEmpty();
    m_error->setMessage(open ? s.dialogError : QString());
    m_drop->setVisible(!parsed);
    m_preview->setVisible(parsed);
    m_clear->setVisible(parsed);
    m_import->setVisible(parsed);
    if (s.importRows != m_shown) {
        m_shown = s.importRows;
        m_preview->setRowCount(int(m_shown.size()));
        for (int r = 0; r < int(m_shown.size()); ++r) {
            const subjects::ImportRow& row = m_shown[r];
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
    if (!s.saving)
        m_import->setEnabled(!subjects::importableRows(s.importRows).isEmpty());
    m_clear->setEnabled(!s.saving);
    m_modal->setOpen(open);
    if (!open && m_chooser)
        m_chooser->close();
}

} // namespace zentrova
