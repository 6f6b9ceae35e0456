#pragma once

#include "shell/kit/import_preview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>

class QFileDialog;
class QLabel;
class QPushButton;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FileDropArea;
class Modal;

namespace kit {

// The table of an import preview: read only, no selection, Tab moves on; the problem column takes the
// room left.
class ImportPreview : public QTableView {
    Q_OBJECT
public:
    ImportPreview(QList<PreviewColumn> columns, QString problemTitle, QWidget* parent = nullptr);

    ImportPreviewModel* rows() const { return m_rows; }
    void setRows(QList<PreviewRow> rows) { m_rows->setRows(std::move(rows)); }
    int rowCount() const { return m_rows->rowCount(); }

private:
    ImportPreviewModel* m_rows;
};

// What an import dialog shows besides its rows. `name` prefixes the object names of its parts
// ("staffImport" → staffImportDialog, staffImportDropArea, staffImportPreview, staffImportSubmit ...).
struct ImportDialogSpec {
    QString title;
    QString name;
    QString introHtml; // the program's own markup
    QString introText; // the same, read aloud
    QString templateTip;
    QString previewName; // "Staff read from the file"
    QList<PreviewColumn> columns;
    QString problemTitle;
};

// A spreadsheet import: the intro, a template link, the drop area (a click browses), then, once a file
// was read, the preview with Clear and the submit button. It forwards what is chosen and pressed.
class ImportDialog : public QObject {
    Q_OBJECT
public:
    ImportDialog(const ImportDialogSpec& spec, QWidget* anchor);

    // What the model holds; a closed dialog is left as it was (it is brought up to date when it opens).
    struct View {
        bool open = false;
        QString error;
        bool read = false; // rows were read: the preview instead of the drop area
        QString submitText;
        bool busy = false;
        bool sendable = true;
    };
    void render(const View& view);
    void setRows(QList<PreviewRow> rows) { m_preview->setRows(std::move(rows)); }
    void setIntro(const QString& html, const QString& text);
    // The file chooser (also what a click or Enter on the drop area does); it does not block.
    void browse();

    Modal* modal() const { return m_modal; }
    ErrorBanner* error() const { return m_error; }
    FileDropArea* dropArea() const { return m_drop; }
    ImportPreview* preview() const { return m_preview; }
    QPushButton* templateButton() const { return m_template; }
    QPushButton* clearButton() const { return m_clear; }
    BusyButton* submitButton() const { return m_submit; }

signals:
    void fileChosen(const QString& path);
    void templateRequested();
    void clearRequested();
    void submitRequested();
    void closeRequested();

private:
    Modal* m_modal;
    ErrorBanner* m_error = nullptr;
    QLabel* m_intro = nullptr;
    QPushButton* m_template = nullptr;
    FileDropArea* m_drop = nullptr;
    ImportPreview* m_preview = nullptr;
    QPushButton* m_clear = nullptr;
    BusyButton* m_submit = nullptr;
    QPointer<QFileDialog> m_chooser;
};

} // namespace kit

} // namespace zentrova
