#pragma once

#include "academic/subject_rules.h"
#include "core/records/classes.h"
#include "core/records/periods.h"
#include "shell/kit/screen_model.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

class AppServices;
struct SpreadsheetReadResult;

// The curriculum screen: subjects, their assignments to class arms and teachers, the signed-in user's own
// assignments, and the subject, assignment and import dialogs.
class SubjectsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Subject, Assign, Import };

    struct State {
        QList<subjects::Subject> subjects;
        QList<subjects::Assignment> assignments;
        QList<subjects::Assignment> myAssignments;
        QList<SectionRecord> sections;
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        QList<ClassArm> classes;
        bool loading = true;     // a load with the placeholder
        bool refreshing = false; // a silent reload
        QString error;
        subjects::SubView view = subjects::SubView::Subjects;
        QString search;
        kit::ClientPager pager{1, 10};
        kit::ClientPager assignmentPager{1, 10};
        kit::DialogState<Dialog> dialog;          // its error is shared by the three dialogs
        std::optional<subjects::Subject> editing; // the subject the subject dialog edits; none for a new one
        bool saving = false;                      // shared by the three dialogs
        bool changingStatus = false;
        QList<subjects::ImportRow> importRows;
        subjects::SubjectForm subjectForm;
        subjects::AssignForm assignForm;
        QString alert; // a refused status change, shown in an alert box
    };

    explicit SubjectsModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Derived lists.
    QList<subjects::Subject> filteredSubjects() const;
    QList<subjects::Subject> subjectPage() const;
    QList<subjects::Assignment> assignmentPageRows() const;
    QString subjectDialogTitle() const; // "Add New Subject" / "Edit Subject"
    QString subjectSubmitText() const;  // "Create Subject" / "Save Changes"
    bool canSubmitSubject() const;
    bool canSubmitAssignment() const;
    // One class choice per class code: the service assigns a subject to every arm of a code.
    QList<subjects::ClassChoice> classChoices() const;
    QString importSubmitText() const;

    // The four loads at once; `silent` keeps the lists on screen (the refresh button).
    QCoro::Task<> load(bool silent = false);
    QCoro::Task<> refresh() { return load(true); }

    void setView(subjects::SubView view);
    void setSearch(const QString& search);
    void setPage(int page);
    void setPageSize(int size);
    void setAssignmentPage(int page);
    void setAssignmentPageSize(int size);

    void openAddSubject();
    void openEditSubject(const QString& subjectId);
    void setSubjectTitle(const QString& title);
    void setSubjectCode(const QString& code);
    void setSubjectSection(const QString& section);
    // Sends the create or edit; true when it was sent or queued.
    QCoro::Task<bool> submitSubject();

    // Sends the other status at once; a refusal sets `alert`.
    QCoro::Task<bool> toggleStatus(QString subjectId);
    void dismissAlert();

    void openAssign();
    void setAssignSubject(const QString& subjectName);
    void setAssignClass(const QString& classCode);
    void setAssignEmail(const QString& email);
    void setAssignSession(const QString& sessionId);
    void setAssignTerm(const QString& termId);
    QCoro::Task<bool> submitAssignment();

    void openImport();
    // Reads the chosen file; an unreadable one sets "Invalid spreadsheet format.".
    void readImportFile(const QString& path);
    void takeImportSheet(const SpreadsheetReadResult& result);
    void clearImportRows();
    QCoro::Task<bool> submitImport();

    // Closes the open dialog; the subject dialog also forgets the edited subject.
    void closeDialog();

    // Opens the score sheet of an assignment in the results tab.
    void openScoreSheet(const subjects::Assignment& assignment);

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadSubjects();
    QCoro::Task<> loadAssignments();
    QCoro::Task<> loadOwnAssignments();
    QCoro::Task<> loadReferences();
    QCoro::Task<> loadClasses();
    QCoro::Task<> reloadAssignments();
    QString firstSection() const;
    QCoro::Task<bool> submit(kit::Write w, Dialog dialog, std::function<void()> reset,
                             std::function<QCoro::Task<>()> reload);
    void applyStartingValues();
    void update() { commit(); }

    State m_state;
    int m_loads = 0; // loads running
};

} // namespace zentrova
