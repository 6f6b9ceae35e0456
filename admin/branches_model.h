#pragma once

#include "core/queued_mutation.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <optional>

namespace zentrova {

struct Branch {
    QString id;
    QString branchName;
    QString branchCode;
    QString address, city, state, lga, phoneNumber, email, description;
    QString status;
    bool isMainBranch = false;
    QString head; // "firstName lastName"; empty when unassigned
    std::optional<qint64> studentCount, staffCount;

    static Branch fromJson(const QJsonObject& o);
};

// The branches tab: one page of the school's campuses as the service pages and searches them, the
// figures of that page, create, edit, make main and delete.
class BranchesModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Dialog { Create, Edit };
    struct Form {
        QString branchName, branchCode, state, address, city, lga, phoneNumber, email;
    };
    struct State {
        kit::ListState<Branch> branches;
        qint64 total = 0;
        int page = 1;
        int pageSize = 9;
        QString search;
        bool refreshing = false; // a silent reload
        kit::DialogState<Dialog> dialog;
        Form form;
        std::optional<Branch> editing;
        bool saving = false;
        kit::ConfirmState<Branch> deleting;
        QString alert; // a refused make-main or delete
    };

    static constexpr int kSearchDelayMs = 450;

    explicit BranchesModel(AppServices& services, QObject* parent = nullptr);
    const State& state() const { return m_state; }

    QCoro::Task<> load(bool silent = false);
    // The search goes to the service 450 ms after the last change, from page 1.
    void setSearch(const QString& text);
    void setPage(int page);
    void setPageSize(int size);

    void openCreate();
    void openEdit(const QString& id);
    void closeDialog();
    void setForm(const Form& form);
    QCoro::Task<bool> submit();
    QCoro::Task<bool> makeMain(QString id);
    void askDelete(const QString& id);
    void cancelDelete();
    QCoro::Task<bool> confirmDelete();
    void dismissAlert();

    const Branch* mainOnPage() const;

    static MutationDescriptor createWrite(const QString& schoolId, const Form& form);
    static MutationDescriptor updateWrite(const Branch& branch, const Form& form);
    static MutationDescriptor makeMainWrite(const QString& id);
    static MutationDescriptor deleteWrite(const QString& id);

private:
    QCoro::Task<> reloadSilently() { return load(true); }
    QString schoolId() const;

    State m_state;
    QTimer m_searchTimer;
};

namespace branches {

struct Page {
    QList<Branch> items;
    qint64 total = 0;
};
Page pageFrom(const QJsonValue& body);
// "1 Main Campus, 4 Satellites" with the main branch on the page, else "5 Satellites".
QString campusLine(qint64 total, bool mainOnPage);
qint64 studentsOnPage(const QList<Branch>& branches);
qint64 staffOnPage(const QList<Branch>& branches);
QString addressLine(const Branch& branch); // or "No address on file"
QString statusText(const QString& status);
QString showingText(qsizetype shown, qint64 total);

} // namespace branches

} // namespace zentrova
