#pragma once

#include "academic/class_records.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The classes screen: the class arms with their form masters, search, section filter and pager, and the
// add, bulk, edit, delete and form-master writes.
class ClassesModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Add, Bulk, Edit, Master };

    struct AddForm {
        QString sectionId;
        QString code;
        QString subclass;
    };
    struct BulkForm {
        QString level;
        QString names; // comma-separated
        QString sectionName;
    };
    struct EditForm {
        QString code;
        QString subclass;
        QString sectionId;
    };
    struct MasterForm {
        QString teacherId;
        QString sessionId;
        QString termId;
    };

    struct State {
        kit::ListState<ClassArm> classes;
        QList<SectionRecord> sections;
        QList<StaffRecord> teachers;
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        bool refreshing = false; // a refresh from the button runs
        QString search;
        QString sectionFilter = QString::fromLatin1(classes::kAllSections);
        kit::ClientPager pager{1, 9};

        kit::DialogState<Dialog> dialog;
        QString editingId;                 // the arm in the edit dialog
        std::optional<ClassArm> masterArm; // the arm whose form master is being set
        bool saving = false;               // add, bulk and edit
        bool masterSaving = false;         // form master
        AddForm addForm;
        BulkForm bulkForm;
        EditForm editForm;
        MasterForm masterForm;

        kit::ConfirmState<ClassArm> deletion; // the arm asked about, the delete running, its refusal
    };

    static constexpr const char* kSectionField = "section";
    static constexpr const char* kCodeField = "code";
    static constexpr const char* kNamesField = "names";
    static constexpr const char* kTeacherField = "teacher";
    static constexpr const char* kSessionField = "session";
    static constexpr const char* kTermField = "term";

    explicit ClassesModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Opening: the class load and the auxiliary load at once.
    QCoro::Task<> load();
    // The arms, then their form masters. `silent` keeps the list on screen (no loading placeholder).
    QCoro::Task<> loadClasses(bool silent = false);
    // Sections, teachers, sessions and terms at once; a failed one keeps its list.
    QCoro::Task<> loadAuxiliary();
    // The refresh button: a silent reload.
    QCoro::Task<> refresh();

    void setSearch(const QString& search);
    void setSectionFilter(const QString& sectionName);
    void setPage(int page);
    void setPageSize(int pageSize);

    // The filtered list (service order) and the arms of the current page.
    QList<ClassArm> filteredClasses() const;
    QList<ClassArm> pageClasses() const { return m_state.pager.slice(filteredClasses()); }

    void openAdd();
    void openBulk();
    void openEdit(const QString& armId);
    void openMaster(const QString& armId);
    void closeDialog(Dialog dialog);
    void setAddForm(const AddForm& form);
    void setBulkForm(const BulkForm& form);
    void setEditForm(const EditForm& form);
    void setMasterForm(const MasterForm& form);

    // True when the write was sent or queued.
    QCoro::Task<bool> submitAdd();
    QCoro::Task<bool> submitBulk();
    QCoro::Task<bool> submitEdit();
    QCoro::Task<bool> submitMaster();

    // Delete asks first: askDelete names the arm, confirmDelete sends it.
    void askDelete(const QString& armId);
    void cancelDelete();
    QCoro::Task<bool> confirmDelete();
    void dismissAlert();

    static MutationDescriptor addWrite(const AddForm& form);
    static MutationDescriptor bulkWrite(const BulkForm& form);
    // `sectionName`: the name of the chosen section.
    static MutationDescriptor editWrite(const QString& armId, const EditForm& form,
                                        const QString& sectionName);
    static MutationDescriptor deleteWrite(const QString& armId);
    static MutationDescriptor masterWrite(const QString& armId, const MasterForm& form);

    QHash<QString, QString> addProblems(const AddForm& form) const;
    QHash<QString, QString> bulkProblems(const BulkForm& form) const;
    QHash<QString, QString> editProblems(const EditForm& form) const;
    QHash<QString, QString> masterProblems(const MasterForm& form) const;

private:
    const ClassArm* arm(const QString& id) const;
    void applyStartingValues();
    // Changing a field clears its problem.
    QCoro::Task<bool> submit(Dialog dialog, QHash<QString, QString> problems, MutationDescriptor write);
    void afterWrite(Dialog dialog, const kit::WriteResult& result);

    State m_state;
};

namespace classes {

QString title();
QString subtitle();
QString loadingText();
QString emptyTitle();
QString emptyText();
QString searchPlaceholder();
QString allSectionsText();
QString failureText(ClassesModel::Dialog dialog); // "Could not create class arm." ...

} // namespace classes

} // namespace zentrova
