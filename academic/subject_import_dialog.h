#pragma once

#include "academic/subjects_model.h"

#include <QObject>
#include <QPointer>

class QFileDialog;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FileDropArea;
class Modal;

// "Bulk Import Curriculum": a drop area that opens a file chooser (or takes a dropped file), then a preview
// of the rows read and the import button.
class SubjectImportDialog : public QObject {
    Q_OBJECT
public:
    SubjectImportDialog(SubjectsModel* model, QWidget* anchor);

    void render(const SubjectsModel::State& state);

    Modal* modal() const { return m_modal; }
    FileDropArea* dropArea() const { return m_drop; }
    QTableWidget* preview() const { return m_preview; }
    QPushButton* clearButton() const { return m_clear; }
    BusyButton* importButton() const { return m_import; }
    ErrorBanner* errorBanner() const { return m_error; }

    static QString introHtml();
    static QString nameFilter();

private:
    void browse();

    SubjectsModel* m_model;
    Modal* m_modal;
    ErrorBanner* m_error;
    FileDropArea* m_drop;
    QTableWidget* m_preview;
    QPushButton* m_clear;
    BusyButton* m_import;
    QPointer<QFileDialog> m_chooser;
    QList<subjects::ImportRow> m_shown;
};

} // namespace zentrova
