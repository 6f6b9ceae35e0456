#pragma once

#include "core/spreadsheet_writer.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace zentrova {

struct SaveOutcome {
    enum class Status {
        Saved,
        Cancelled,
        Failed,
    };
    Status status = Status::Cancelled;
    QString path;  // where the file went (Saved, Failed)
    QString error; // why it failed
};

// Writes the file at `path` and returns an error text, empty on success.
using FileWriter = std::function<QString(const QString& path)>;
using SaveDone = std::function<void(const SaveOutcome&)>;

// Asks where to save with a suggested file name (in the folder used last, else Documents) and a filter
// such as "Excel workbook (*.xlsx)", then writes the file there. Returns at once: `done` runs after the
// dialog closes, and not at all if `parent` is destroyed first. The dialog itself asks before replacing
// a file.
void saveFileAs(QWidget* parent, const QString& suggestedName, const QString& filter, FileWriter writer,
                SaveDone done = {});
// Saves bytes whole or not at all (a file already there stays as it was when writing fails).
void saveBytesAs(QWidget* parent, const QString& suggestedName, const QString& filter, QByteArray bytes,
                 SaveDone done = {});
// A one-sheet .xlsx workbook.
void saveSpreadsheetAs(QWidget* parent, const QString& suggestedName, SpreadsheetTable table,
                       SaveDone done = {});

// A suggested name made safe to offer: the last path component only, without the characters that file
// systems refuse (\ / : * ? " < > | and control characters, each replaced by "_"), never empty.
// "JSS1/A_Maths_Score_Sheet.xlsx" -> "JSS1_A_Maths_Score_Sheet.xlsx".
QString safeFileName(const QString& suggestedName);

// Tests (which run without a desktop to show dialogs in) answer the question of the dialog themselves:
// the chooser gets the suggested path and the filter and returns the chosen path, or empty to cancel.
// An empty function brings the dialog back.
using SavePathChooser = std::function<QString(const QString& suggestedPath, const QString& filter)>;
void setSavePathChooser(SavePathChooser chooser);

} // namespace zentrova
