#pragma once

#include "people/students_model.h"
#include "shell/kit/dialog_fields.h"
#include "shell/kit/import_dialog.h"
#include "shell/kit/tick_list.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FileDropArea;
class Modal;
class NoticeDialog;

namespace kit {
class PartialNotice;
} // namespace kit

// The students screen's dialogs over many students: bulk admission with its preview and template,
// promotion with its exclusions, graduation with its tick list and question.
class BulkDialogs : public QObject {
    Q_OBJECT
public:
    BulkDialogs(StudentsModel& model, QWidget* anchor);
    ~BulkDialogs() override;

    // Updates the dialogs that are open and closes the others. It is cheap for closed ones, so it
    // can run after any change of state.
    void render();
    // Opens the file chooser of the bulk dialog (also what a click or Enter on the drop area does).
    void browse();
    // Asks where to save the import template and writes it there.
    void saveTemplate();

    Modal* bulkModal() const { return m_bulk->modal(); }
    FileDropArea* dropArea() const { return m_bulk->dropArea(); }
    kit::ImportPreview* preview() const { return m_bulk->preview(); }
    kit::ImportPreviewModel* previewModel() const { return m_bulk->preview()->rows(); }
    ErrorBanner* bulkError() const { return m_bulk->error(); }
    QPushButton* templateButton() const { return m_bulk->templateButton(); }
    QPushButton* clearButton() const { return m_bulk->clearButton(); }
    BusyButton* importButton() const { return m_bulk->submitButton(); }

    Modal* promoteModal() const { return m_promote; }
    QComboBox* promoteFrom() const { return box("promoteFrom"); }
    QComboBox* promoteTo() const { return box("promoteTo"); }
    QComboBox* promoteSession() const { return box("promoteSession"); }
    QLabel* promoteHeading() const { return m_excludeHeading; }
    kit::TickList* promoteList() const { return m_excludeList; }
    // "Showing the first 500 records the service sent" while the directory may be partial.
    kit::PartialNotice* promotePartial() const { return m_promotePartial; }
    kit::PartialNotice* graduatePartial() const { return m_graduatePartial; }
    BusyButton* promoteButton() const { return m_promoteButton; }

    Modal* graduateModal() const { return m_graduate; }
    QComboBox* graduateClass() const { return m_gradClass; }
    kit::TickList* graduateList() const { return m_gradList; }
    BusyButton* graduateButton() const { return m_graduateButton; }
    NoticeDialog* graduateQuestion() const { return m_question; }

private:
    QComboBox* box(const char* name) const;
    void buildBulk();
    void buildPromote();
    void buildGraduate();
    void renderBulk(const StudentsModel::State& s);
    void renderPromote(const StudentsModel::State& s);
    void renderGraduate(const StudentsModel::State& s);

    StudentsModel& m_model;
    QWidget* m_anchor;

    kit::ImportDialog* m_bulk = nullptr;
    QList<bulk::ImportRow> m_shownRows;

    Modal* m_promote = nullptr;
    std::unique_ptr<kit::FormFields<promotion::Form>> m_promotion;
    kit::PartialNotice* m_promotePartial = nullptr;
    QLabel* m_excludeHeading = nullptr;
    kit::TickList* m_excludeList = nullptr;
    QLabel* m_excludeEmpty = nullptr;
    BusyButton* m_promoteButton = nullptr;

    Modal* m_graduate = nullptr;
    QComboBox* m_gradClass = nullptr;
    kit::PartialNotice* m_graduatePartial = nullptr;
    kit::TickList* m_gradList = nullptr;
    QLabel* m_gradEmpty = nullptr;
    BusyButton* m_graduateButton = nullptr;
    NoticeDialog* m_question = nullptr;
};

} // namespace zentrova
