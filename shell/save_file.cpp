/*
 * Asks where to save, has a writer callback produce the file and hands the outcome to the caller.
 * saveFileAs() takes the path from an installed chooser or from a file dialog, and both routes end
 * in finish(), which runs the writer and reports back. The other two functions only supply
 * writers. The chooser and the last folder are static state shared by all saves in the process.
 */
#include "shell/save_file.h"
#include "core/log.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace zentrova {

namespace {

SavePathChooser& chooserOverride() {
    static SavePathChooser chooser;
    return chooser;
}

// The folder of the last save, for the next suggestion in this run of the program.
QString& lastFolder() {
    static QString folder;
    return folder;
}

void finish(const QString& path, const FileWriter& writer, const SaveDone& done) {
    SaveOutcome outcome;
    // An empty path means nothing was chosen: the writer is not run, the remembered folder stays,
    // and the caller gets the same default outcome as from a rejected dialog.
    if (path.isEmpty()) {
        if (done)
            done(outcome);
        return;
    }
    outcome.path = path;
    outcome.error = writer(path);
    // The writer signals success by returning an empty string.
    outcome.status = outcome.error.isEmpty() ? SaveOutcome::Status::Saved : SaveOutcome::Status::Failed;
    if (outcome.status == SaveOutcome::Status::Saved)
        lastFolder() = QFileInfo(path).absolutePath();
    else
        qCWarning(lcSaveFile).noquote() << "Could not save" << QFileInfo(path).fileName() << outcome.error;
    if (done)
        done(outcome);
}

} // namespace

QString safeFileName(const QString& suggestedName) {
    QString name;
    name.reserve(suggestedName.size());
    for (const QChar c : suggestedName) {
        // Each refused character becomes one underscore: "Report 3/4: May?.csv" turns into "Report
        // 3_4_ May_.csv". A name of ".." loses both dots below and ends as "export".
        const bool refused =
            c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c);
        name.append(refused ? QChar(u'_') : c);
    }
    name = name.trimmed();
    // Names of only dots point at folders; a leading dot would hide the file.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("export");
    return name;
}

void setSavePathChooser(SavePathChooser chooser) {
    chooserOverride() = std::move(chooser);
}

void saveFileAs(QWidget* parent, const QString& suggestedName, const QString& filter, FileWriter writer,
                SaveDone done) {
    QString folder = lastFolder();
    // The remembered folder may have been removed since the last save.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggestedPath = QDir(folder).filePath(safeFileName(suggestedName));

    // With a chooser installed everything happens before saveFileAs() returns, including the call
    // to `done`; with the dialog it happens later.
    if (const SavePathChooser& chooser = chooserOverride()) {
        finish(chooser(suggestedPath, filter), writer, done);
        return;
    }
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save File"), suggestedPath, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString suffix = QFileInfo(suggestedPath).suffix();
    // For a suggestion of "marks.csv", a typed name of "marks" is saved as "marks.csv".
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(suggestedPath);
    // Modal but asynchronous: no nested event loop. The connections go with the dialog, so nothing runs
    // once the dialog (or its parent) is gone.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [writer, done](const QString& path) { finish(path, writer, done); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done]() {
        if (done)
            done(SaveOutcome{});
    });
    dialog->open();
}

void saveBytesAs(QWidget* parent, const QString& suggestedName, const QString& filter, QByteArray bytes,
                 SaveDone done) {
    // The writer owns a copy of the bytes, because the dialog can still be open after this
    // function has returned.
    saveFileAs(
        parent, suggestedName, filter,
        [bytes](const QString& path) -> QString {
            QSaveFile file(path);
            // An existing file at the path stays as it was unless commit() succeeds; a short write
            // or a failed open returns the error text before that.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
                return file.errorString();
            return {};
        },
        std::move(done));
}

void saveSpreadsheetAs(QWidget* parent, const QString& suggestedName, SpreadsheetTable table, SaveDone done) {
    saveFileAs(
        parent, suggestedName, QStringLiteral("Excel workbook (*.xlsx)"),
        [table](const QString& path) { return writeSpreadsheet(path, table); }, std::move(done));
}

} // namespace zentrova
