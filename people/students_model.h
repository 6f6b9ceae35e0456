#pragma once

#include "core/credentials.h"
#include "core/records/periods.h"
#include "core/spreadsheet_reader.h"
#include "people/bulk_import.h"
#include "people/promotion_rules.h"
#include "people/student_records.h"
#include "shell/kit/accounts_model.h"
#include "shell/kit/list_view.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

class ApiClient;
class OfflineCache;

namespace students {
// What the directory's search and its class and gender filters keep.
bool keeps(const StudentRecord& s, const kit::ListView<StudentRecord>& view);
} // namespace students

// The students directory: the loaded list with search, class and gender filters and pager; enrolment with
// the hand-over of the new sign-in details, edits, status changes, portal password resets and the profile;
// and the flows over many students: bulk admission from a spreadsheet, promotion and graduation.
class StudentsModel : public kit::AccountsModel<StudentRecord> {
    Q_OBJECT
public:
    enum class Dialog { Enrol, Edit, Bulk, Promote, Graduate };

    // What the model uses: the kit's services, the offline cache (the directory's own copy) and the school
    // (its student count).
    struct Services {
        kit::ScreenServices screen;
        OfflineCache* cache;
        SchoolStore* school;
        Services(kit::ScreenServices base, OfflineCache& offline, SchoolStore& store)
            : screen(base)
            , cache(&offline)
            , school(&store) {}
        Services(AppServices& app); // NOLINT(google-explicit-constructor)
    };

    struct EnrolForm {
        QString firstName;
        QString lastName;
        QString middleName;
        QString gender = QStringLiteral("male");
        QString registrationNumber;
        QString classId;
        QString address;
        QString city;
        QString state;
        QString guardianName;
        QString guardianPhone;
        QString relationship;
        QString email;
        QString guardianEmail;
    };
    struct EditForm {
        QString firstName;
        QString lastName;
        QString middleName;
        QString gender = QStringLiteral("male");
        QString classId;
        QString guardianName;
        QString guardianPhone;
        QString relationship;
    };

    struct State {
        kit::ListView<StudentRecord> students{[](const StudentRecord& s) { return s.id; },
                                              zentrova::students::keeps, 10};
        QList<ClassArm> classes;
        QList<SessionRecord> sessions;
        bool refreshing = false;

        kit::DialogState<Dialog> dialog;
        bool saving = false; // enrolment, edit and bulk admission
        EnrolForm enrolForm;
        EditForm editForm;
        std::optional<StudentRecord> editing;
        std::optional<StudentRecord> profile;

        bool statusSaving = false;

        QList<bulk::ImportRow> importRows; // parsed from the chosen sheet
        QStringList importErrors;          // the service's per-row problems of a refused admission

        promotion::Form promotion; // kept when the dialog is cancelled
        bool promoting = false;
        graduation::Form graduation;
        kit::ConfirmState<int> graduate; // how many are asked about
    };

    static constexpr const char* kFirstNameField = "firstName";
    static constexpr const char* kLastNameField = "lastName";
    static constexpr const char* kRegistrationField = "registrationNumber";
    static constexpr const char* kClassField = "class";
    static constexpr const char* kAddressField = "address";
    static constexpr const char* kCityField = "city";
    static constexpr const char* kStateField = "state";
    static constexpr const char* kGuardianField = "guardian";
    static constexpr const char* kRelationshipField = "relationship";

    explicit StudentsModel(Services services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Opening: the students, and at once the class arms and sessions.
    QCoro::Task<> load();
    // `silent` keeps the list on screen (no loading placeholder).
    QCoro::Task<> loadStudents(bool silent = false);
    QCoro::Task<> refresh();

    void setSearch(const QString& search) { changeIf(m_state.students.setSearch(search)); }
    void setClassFilter(const QString& id) {
        changeIf(m_state.students.setFilter(QStringLiteral("class"), id));
    }
    void setGenderFilter(const QString& g) {
        changeIf(m_state.students.setFilter(QStringLiteral("gender"), g));
    }
    void setPage(int page) { changeIf(m_state.students.setPage(page)); }
    void setPageSize(int pageSize) { changeIf(m_state.students.setPageSize(pageSize)); }

    QList<StudentRecord> filteredStudents() const { return m_state.students.visible(); }
    const StudentRecord* student(const QString& id) const { return m_state.students.find(id); }

    void openEnrol();
    void openEdit(const QString& studentId);
    void closeDialog(Dialog dialog);
    void setEnrolForm(const EnrolForm& form);
    void setEditForm(const EditForm& form);
    // True when the write was sent or queued.
    QCoro::Task<bool> submitEnrol();
    QCoro::Task<bool> submitEdit();

    // Without confirmation: active becomes inactive, every other status active.
    QCoro::Task<bool> toggleStatus(QString studentId);

    // Refused at once while offline; otherwise asks first, and confirmReset sends it.
    void askReset(const QString& studentId);

    // Bulk admission.
    void openBulk();
    void readImportFile(const QString& path);
    void takeImportSheet(const SpreadsheetReadResult& result);
    void clearImportRows();
    // A problem of the dialog itself (the template could not be saved).
    void setBulkError(const QString& text);
    // Nothing when no row has the three names; a stop message when rows are incomplete or unmatched.
    QCoro::Task<bool> submitBulk();

    // Promotion: the source arm's students, less the excluded, move to the target arm.
    void openPromote();
    void setPromotionForm(const promotion::Form& form); // a new source arm empties the exclusions
    void setExcluded(const QString& studentId, bool excluded);
    QList<StudentRecord> promotionList() const;
    int promotionCount() const;
    QCoro::Task<bool> submitPromotion();

    // Graduation of the chosen arm's ticked active students, after a question.
    void openGraduate();
    void setGraduationClass(const QString& classId);
    void setTicked(const QString& studentId, bool ticked);
    QList<StudentRecord> graduationCandidates() const;
    int graduationCount() const;
    void askGraduate();
    void cancelGraduate();
    QCoro::Task<bool> confirmGraduate();

    void openProfile(const QString& studentId);
    void closeProfile();

    // The filtered list, all pages, as the roster workbook.
    SpreadsheetTable exportTable() const { return students::rosterTable(filteredStudents()); }

    QHash<QString, QString> enrolProblems(const EnrolForm& form) const;
    QHash<QString, QString> editProblems(const EditForm& form) const;

    static MutationDescriptor enrolWrite(const EnrolForm& form, const QList<ClassArm>& arms);
    static MutationDescriptor editWrite(const QString& studentId, const EditForm& form,
                                        const QList<ClassArm>& arms);
    static MutationDescriptor statusWrite(const QString& studentId, const QString& status);
    static MutationDescriptor resetWrite(const QString& studentId);

private:
    kit::ResetCall resetCall(const StudentRecord& s) const override;

    OfflineCache* m_cache;
    SchoolStore* m_school;
    State m_state;
};

namespace students {

inline QString title() {
    return QStringLiteral("Student Directory");
}
inline QString subtitle() {
    return QStringLiteral("Comprehensive student profiles, admissions, and academic placements");
}
inline QString loadingText() {
    return QStringLiteral("Loading student directory\u2026");
}
inline QString cachedText() {
    return QStringLiteral("Showing cached student records. Any new student registrations will automatically "
                          "sync when connected.");
}
inline QString queuedEnrolmentText() {
    return QStringLiteral(
        "Saved on this computer. The student is enrolled when you are back online; their sign-in "
        "details are then shown to you here.");
}
inline QString offlineResetText() {
    return QStringLiteral("Resetting a password needs an internet connection.");
}
inline QString resetQuestion(const StudentRecord& s) {
    return QStringLiteral("Reset the portal password for %1 %2?").arg(s.firstName, s.lastName);
}
inline QString searchPlaceholder() {
    return QStringLiteral("Search by student name or reg #...");
}

} // namespace students

} // namespace zentrova
