#pragma once

#include "core/records/classes.h"
#include "people/attendance_records.h"
#include "shell/kit/list_state.h"
#include "shell/kit/screen_model.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zentrova {

struct MutationDescriptor;

// The attendance screen: the classes the user may take the register of, the daily register of one class
// (marks, "Mark all present", save or update through the write queue, the offline roster) and the
// summary of a class over a range of days.
class AttendanceModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class Mode { Register, Summary };
    using Clock = std::function<QDateTime()>;

    struct State {
        kit::ListState<ClassArm> classes;
        bool manager = false;
        QString classId; // empty: none chosen
        Mode mode = Mode::Register;
        QDate date; // the register's day

        bool registerLoading = false;
        QList<RosterStudent> roster;
        QHash<QString, QString> marks; // student id -> status
        bool taken = false;
        bool saving = false;

        // Whether the shown register or summary came from the offline cache, and when it was kept there.
        kit::Origin origin;

        QDate from;
        QDate to;
        bool summaryLoading = false;
        QList<SummaryRow> summary;

        QString error; // the sent or queued save's words are the kit's notice()
    };

    // `clock` gives the current time; empty: the system's.
    explicit AttendanceModel(AppServices& services, QObject* parent = nullptr, Clock clock = {});

    const State& state() const { return m_state; }

    // The service keys registers by the UTC date, so "today" and the latest day a field may hold are the
    // UTC date even where the local date has already moved on.
    QDate today() const;

    // Opening: the classes; a non-manager with exactly one class lands on its register for today.
    QCoro::Task<> load();

    // Each reloads what the mode shows; a register reload drops unsaved marks.
    QCoro::Task<> selectClass(QString classId);
    QCoro::Task<> setMode(Mode mode);
    // A null date (a cleared field) means today; a later day than today is held at today.
    QCoro::Task<> setDate(QDate date);
    // A null date is ignored; From is held at To or before, To between From and today.
    QCoro::Task<> setFrom(QDate date);
    QCoro::Task<> setTo(QDate date);

    QCoro::Task<> loadRegister();
    QCoro::Task<> loadSummary();

    void mark(const QString& studentId, const QString& status);
    void markAllPresent();
    // True when the register was sent or queued; with students unmarked nothing is sent.
    QCoro::Task<bool> save();

    static MutationDescriptor saveWrite(const QString& classId, const QDate& date,
                                        const QList<RosterStudent>& roster,
                                        const QHash<QString, QString>& marks);

private:
    QDateTime now() const;

    Clock m_clock;
    State m_state;
};

} // namespace zentrova
