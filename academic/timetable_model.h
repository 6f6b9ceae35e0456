#pragma once

#include "academic/timetable_clashes.h"
#include "academic/timetable_rules.h"
#include "academic/timetable_sheet.h"
#include "core/records/classes.h"
#include "core/records/periods.h"
#include "core/records/subjects.h"
#include "shell/kit/screen_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

namespace zentrova {

// The weekly timetable of one class arm for a session and term: the four choices, the timeSlots held on the
// screen until they are saved whole, and the add-slot dialog.
class TimetableModel : public kit::ScreenModel {
    Q_OBJECT
public:
    static constexpr int kSavedMs = 3000; // how long the save button says "Saved!"

    struct SlotForm {
        QString day = QStringLiteral("Monday");
        QString start = QStringLiteral("08:00");
        QString end = QStringLiteral("08:45");
        QString subject; // subjectName
    };

    struct State {
        QList<SessionRecord> sessions;
        QList<TermRecord> terms;
        QList<SectionRecord> sections;
        QList<ClassArm> classes;
        QList<SubjectRecord> subjects; // of the chosen section
        timetable::Choice choice;
        QList<TimeSlot> timeSlots; // in the order loaded or added
        bool loading = false;
        bool saving = false;
        bool saved = false;
        QString error;
        bool slotDialogOpen = false;
        SlotForm slotForm;

        // The clash check: the other arms' saved timetables of the chosen session and term (by arm id),
        // the arms whose timetable could not be read, who teaches what, and the clashes of the slots shown.
        QHash<QString, timetable::ArmTimetable> others;
        QStringList othersUnread;
        int othersPending = 0;
        QList<timetable::Teaching> teachings;
        bool teachingsRead = false;
        QList<timetable::Clash> clashes;
        bool confirmingClashes = false; // the "save anyway" question is open
    };

    explicit TimetableModel(AppServices& services, QObject* parent = nullptr);

    const State& state() const { return m_state; }
    QList<ClassArm> offeredArms() const;
    bool canAddSlot() const { return !m_state.choice.classArm.isEmpty(); }
    bool canSave() const { return !m_state.saving && !m_state.choice.classArm.isEmpty(); }
    bool canSubmitSlot() const { return !m_state.slotForm.subject.trimmed().isEmpty(); }
    // The timetable shown, as the printed sheet lays it out.
    TimetableSheet sheet() const;

    // The reference lists, with the starting choices (each timetable load follows from the choices).
    QCoro::Task<> start();
    // Reloads the timetable of the four choices (the refresh button); nothing without all four.
    QCoro::Task<> loadTimetable();

    void setSection(const QString& sectionId);
    void setClassArm(const QString& classId);
    void setSession(const QString& sessionId);
    void setTerm(const QString& termId);

    void removeSlot(int index);
    void openSlotDialog();
    void closeSlotDialog();
    void setSlotDay(const QString& day);
    void setSlotStart(const QString& time);
    void setSlotEnd(const QString& time);
    void setSlotSubject(const QString& subjectName);
    // Appends the dialog's slot; false (nothing added) without a subject.
    bool addSlot();

    // Sends the whole timetable; true when it was sent or queued.
    QCoro::Task<bool> save();
    // The save button: asks first while the timetable clashes, else saves. Never waits for the check.
    void requestSave();
    void confirmSave(); // "Save anyway"
    void cancelSave();
    // The clash reasons of one slot, one per line; empty when it clashes with nothing.
    QStringList clashReasons(int slot) const;
    // What the clash check has read so far.
    QString clashCheckText() const;
    // The other timetables and assignments again, in the background.
    QCoro::Task<> loadOthers();

    // Tests shorten the "Saved!" time.
    void setSavedDuration(int ms) { m_savedTimer.setInterval(ms); }

private:
    // Runs `change` on the choices; then the arm follows the section and the timetable reloads.
    template <typename Change> void changeChoices(Change change);
    // The starting choices from the lists that have arrived, where a choice is still empty.
    void chooseStarting(timetable::Choice& choice) const;
    QCoro::Task<> loadClasses();
    QCoro::Task<> loadSubjects(const QString& sectionId);
    QCoro::Task<> loadOther(ClassArm arm, timetable::Choice period);
    void recheck();
    void scheduleRecheck();

    State m_state;
    QTimer m_savedTimer;
    QTimer m_recheckTimer;   // many answers arriving together give one check
    QSet<QString> m_reading; // arms whose saved timetable is on its way
    QString m_othersPeriod;  // "{session}|{term}" of the timetables held in `others`
};

} // namespace zentrova
