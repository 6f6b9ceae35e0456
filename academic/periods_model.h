#pragma once

#include "core/queued_mutation.h"
#include "core/records/periods.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace zentrova {

// The sessions, terms and sections screen: three lists with their pagers, three create dialogs and the
// activation of a session or term, which also sets the school's current period.
class PeriodsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class View { Sessions, Terms, Sections };
    enum class Dialog { Session, Term, Section };

    struct SessionForm {
        QString title;
        QDate startDate; // null: not chosen
        QDate endDate;
    };
    struct TermForm {
        QString term = QStringLiteral("1st");
        QString session; // a session title
        QDate openDate;
        QDate closeDate;
    };
    struct SectionForm {
        QString name;
    };

    struct State {
        kit::ListState<SessionRecord> sessions;
        kit::ListState<TermRecord> terms;
        kit::ListState<SectionRecord> sections;
        kit::ClientPager sessionsPager;
        kit::ClientPager termsPager;
        kit::ClientPager sectionsPager{1, 8};
        bool refreshing = false;
        QString error; // the screen's banner: the last failed list's text
        View view = View::Sessions;

        kit::DialogState<Dialog> dialog;
        bool saving = false;
        SessionForm sessionForm;
        TermForm termForm;
        SectionForm sectionForm;

        bool activating = false;
        QString activatingId; // the session or term whose activation is running
        QString alert;        // a refused activation; empty: none
    };

    // Field names of the dialog's problems.
    static constexpr const char* kTitleField = "title";
    static constexpr const char* kStartField = "startDate";
    static constexpr const char* kEndField = "endDate";
    static constexpr const char* kSessionField = "session";
    static constexpr const char* kNameField = "name";

    PeriodsModel(AppServices& services, const QString& tabId, QObject* parent = nullptr);

    const State& state() const { return m_state; }

    // The three lists at once; clears the screen error first.
    QCoro::Task<> load();
    // load() with the refreshing flag set meanwhile (the refresh button).
    QCoro::Task<> refresh();
    QCoro::Task<> loadSessions();
    QCoro::Task<> loadTerms();
    QCoro::Task<> loadSections();

    void setView(View view);
    // The sub-view a tab id opens: term -> terms, section -> sections, anything else -> sessions.
    static View viewForTab(const QString& tabId);
    // The active tab changed: session, term and section choose the sub-view, other ids leave it.
    void followTab(const QString& tabId);

    void setPage(View list, int page);
    void setPageSize(View list, int pageSize);
    QList<SessionRecord> pageSessions() const { return m_state.sessionsPager.slice(m_state.sessions.items); }
    QList<TermRecord> pageTerms() const { return m_state.termsPager.slice(m_state.terms.items); }
    QList<SectionRecord> pageSections() const { return m_state.sectionsPager.slice(m_state.sections.items); }

    void openDialog(Dialog dialog);
    void closeDialog(Dialog dialog);
    void setSessionForm(const SessionForm& form);
    void setTermForm(const TermForm& form);
    void setSectionForm(const SectionForm& form);

    // True when the write was sent or queued. A form that is incomplete or refused stays open.
    QCoro::Task<bool> submitSession();
    QCoro::Task<bool> submitTerm();
    QCoro::Task<bool> submitSection();

    // Makes the record active, then sets the current period and reloads its list. True when sent or queued.
    QCoro::Task<bool> activateSession(QString id);
    QCoro::Task<bool> activateTerm(QString id);
    void dismissAlert();

    // The queued form of each write.
    static MutationDescriptor createSessionWrite(const SessionForm& form);
    static MutationDescriptor activateSessionWrite(const QString& id);
    static MutationDescriptor createTermWrite(const TermForm& form);
    static MutationDescriptor activateTermWrite(const QString& id);
    static MutationDescriptor createSectionWrite(const SectionForm& form);

    // What the school context's current period becomes after an activation.
    static std::pair<QString, QString>
    periodAfterSessionActivation(const SessionRecord& session, const std::optional<QString>& currentTerm);
    static std::pair<QString, QString>
    periodAfterTermActivation(const TermRecord& term, const std::optional<QString>& currentSession);

    // The term form's starting session: the first active one, else the first.
    static QString startingSessionTitle(const QList<SessionRecord>& sessions);

    // What keeps a form from being sent, by field name; empty when it can be sent.
    static QHash<QString, QString> sessionFormProblems(const SessionForm& form);
    static QHash<QString, QString> termFormProblems(const TermForm& form);
    static QHash<QString, QString> sectionFormProblems(const SectionForm& form);

private:
    kit::ClientPager& pagerOf(View list);
    // Changing a field clears its problem.
    // A list's answer into its state; a failure's text also goes to the screen's banner.
    template <typename T>
    void took(kit::ListState<T>& list, kit::Loaded<QList<T>> answer, bool notFoundIsEmpty = false);
    QCoro::Task<bool> submit(Dialog dialog, QHash<QString, QString> problems, MutationDescriptor write);
    void afterCreate(Dialog dialog, const kit::WriteResult& result);
    // The school's current session and term -> the period it has once the activation is sent.
    using PeriodAfter = std::function<std::pair<QString, QString>(const std::optional<QString>& session,
                                                                  const std::optional<QString>& term)>;
    // Activates the session or term `id` of `list`, then sets the current period and reloads that list.
    QCoro::Task<bool> activate(View list, QString id, PeriodAfter periodAfter);

    State m_state;
    QString m_lastActiveTab;
};

} // namespace zentrova
