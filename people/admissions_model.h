#pragma once

#include "core/queued_mutation.h"
#include "core/records/periods.h"
#include "people/admission_records.h"
#include "shell/kit/list_state.h"
#include "shell/kit/list_view.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

// The admissions office: the cycles with their portal status, a cycle's applicants with search and status
// filter, the dossier with approval and decline, the offer letter, and the new-cycle form.
class AdmissionsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class View { Cycles, Applicants };

    struct CycleForm {
        QString title;
        QString description;
        QString sessionId;
        QString fee; // as typed
        QString cap; // as typed
        QDate startDate;
        QDate endDate;
    };

    enum class Dialog { Cycle, Decline };
    static constexpr const char* kStatusFilter = "status";

    struct State {
        View view = View::Cycles;
        kit::ListView<AdmissionCycle> cycles{[](const AdmissionCycle& c) { return c.id; }, nullptr};
        QList<SessionRecord> sessions;
        std::optional<AdmissionCycle> selected;
        kit::ListView<AdmissionApplication> applications{
            [](const AdmissionApplication& a) { return a.id; },
            [](const AdmissionApplication& a, const kit::ListView<AdmissionApplication>& v) {
                return admissions::keeps(a, v.search, v.filter(QLatin1String(kStatusFilter)));
            }};
        bool refreshing = false;

        std::optional<AdmissionApplication> dossier;
        std::optional<AdmissionApplication> letter;
        // The new-cycle form, or the decline question over the dossier.
        kit::DialogState<Dialog> dialog;
        QString declineReason;
        CycleForm cycleForm;

        bool saving = false; // status changes and cycle creation
        bool toggling = false;
        QString alertTitle;
        QString alert;
    };

    static constexpr const char* kTitleField = "title";
    static constexpr const char* kDescriptionField = "description";
    static constexpr const char* kSessionField = "session";
    static constexpr const char* kFeeField = "fee";
    static constexpr const char* kStartField = "startDate";
    static constexpr const char* kEndField = "endDate";

    explicit AdmissionsModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // Opening: the cycles and, at the same time, the sessions.
    QCoro::Task<> load();
    QCoro::Task<> loadCycles(bool silent = false);
    QCoro::Task<> loadApplications(bool silent = false);
    // The selected cycle's applications, else the cycles.
    QCoro::Task<> refresh();

    void setView(View view); // the applicants view only once a cycle is selected
    QCoro::Task<> selectCycle(QString cycleId);
    // Close an open cycle, reopen any other; nothing for a draft.
    QCoro::Task<bool> toggleCycle(QString cycleId);

    void setSearch(const QString& search) { changeIf(m_state.applications.setSearch(search)); }
    void setStatusFilter(const QString& status) {
        changeIf(m_state.applications.setFilter(QLatin1String(kStatusFilter), status));
    }
    void setCyclePage(int page) { changeIf(m_state.cycles.setPage(page)); }
    void setCyclePageSize(int size) { changeIf(m_state.cycles.setPageSize(size)); }
    void setApplicantPage(int page) { changeIf(m_state.applications.setPage(page)); }
    void setApplicantPageSize(int size) { changeIf(m_state.applications.setPageSize(size)); }
    const AdmissionCycle* cycle(const QString& id) const { return m_state.cycles.find(id); }
    const AdmissionApplication* application(const QString& id) const { return m_state.applications.find(id); }

    void openDossier(const QString& applicationId);
    void closeDossier();
    QCoro::Task<bool> approve();
    void openDecline();
    void setDeclineReason(const QString& reason);
    void cancelDecline();
    QCoro::Task<bool> confirmDecline();
    // From the dossier of an approved application, or a row's "Letter".
    void openLetter(const QString& applicationId);
    void closeLetter();

    void openNewCycle();
    void closeNewCycle();
    void setCycleForm(const CycleForm& form);
    QHash<QString, QString> cycleProblems(const CycleForm& form) const;
    QCoro::Task<bool> submitCycle();

    void dismissAlert();

    // The school named at the top of the offer letter.
    QString letterSchoolName() const;

    static MutationDescriptor cycleWrite(const CycleForm& form);
    static MutationDescriptor closeWrite(const QString& cycleId);
    static MutationDescriptor reopenWrite(const QString& cycleId);
    static MutationDescriptor statusWrite(const QString& applicationId, const QString& status,
                                          const QString& note);

private:
    QCoro::Task<bool> setStatus(QString status, QString note);

    State m_state;
};

namespace admissions {

QString title();
QString subtitle();
QString cyclesLoadingText();
QString applicantsLoadingText();
QString searchPlaceholder();

} // namespace admissions

} // namespace zentrova
