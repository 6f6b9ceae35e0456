#include "academic/timetable_model.h"

#include "core/app_services.h"
#include "core/records/fields.h"
#include "core/records/lists.h"
#include "core/school_store.h"

#include <vector>

namespace zentrova {

namespace {

// Gives an empty record when the id is empty or unknown, so callers can read its fields without a
// check. The test for an empty id stops an unset choice from matching a record that has no id
// itself.
template <typename Record> Record byId(const QList<Record>& records, const QString& id) {
    for (const Record& r : records) {
        if (!id.isEmpty() && r.id == id)
            return r;
    }
    return {};
}

// The reference lists are asked for at once; this waits for all three.
QCoro::Task<> allOf(QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c) {
    // QCoro tasks start running when they are created, so awaiting them one after another does not
    // put them in a row. The wait lasts as long as the slowest of the three.
    co_await a;
    co_await b;
    co_await c;
}

} // namespace

TimetableModel::TimetableModel(AppServices& services, QObject* parent)
    : kit::ScreenModel(services, parent) {
    m_savedTimer.setSingleShot(true);
    m_savedTimer.setInterval(kSavedMs);
    connect(&m_savedTimer, &QTimer::timeout, this, [this] {
        m_state.saved = false;
        commit();
    });
    m_recheckTimer.setSingleShot(true);
    m_recheckTimer.setInterval(0);
    connect(&m_recheckTimer, &QTimer::timeout, this, [this] {
        recheck();
        commit();
    });
}

QList<ClassArm> TimetableModel::offeredArms() const {
    return timetable::offeredArms(m_state.classes, m_state.choice.section);
}

TimetableSheet TimetableModel::sheet() const {
    TimetableSheet sheet;
    const std::optional<QJsonObject>& school = services().school().state().school;
    if (school)
        sheet.school = school->value(QLatin1String("schoolName")).toString();
    sheet.title = QStringLiteral("Class Timetable");
    // Leaves out a detail without a value, so the sheet has no bare "Term: " line when no term is
    // chosen.
    const auto add = [&sheet](const char* label, const QString& value) {
        if (!value.isEmpty())
            sheet.details << QString::fromLatin1(label) + value;
    };
    const timetable::Choice& c = m_state.choice;
    const ClassArm arm = byId(m_state.classes, c.classArm);
    // An arm that was not found gives an empty text here, so no label is made from an empty
    // record.
    add("Class: ", arm.id.isEmpty() ? QString() : timetable::armLabel(arm));
    add("Section: ", byId(m_state.sections, c.section).name);
    add("Session: ", byId(m_state.sessions, c.session).session);
    add("Term: ", byId(m_state.terms, c.term).term);
    for (const QString& day : timetable::days()) {
        // Each day gets its column, even one without periods. daySlots() gives positions in
        // m_state.timeSlots, not the slots themselves.
        TimetableSheet::Day column{day, {}};
        for (int i : timetable::daySlots(m_state.timeSlots, day))
            column.periods.append(
                {timetable::slotTimes(m_state.timeSlots[i]), timetable::subjectOf(m_state.timeSlots[i])});
        sheet.days.append(column);
    }
    return sheet;
}

QCoro::Task<> TimetableModel::start() {
    ApiClient* api = &services().api();
    // A failed list stays empty.
    const auto starting = [this] {
        changeChoices([this](timetable::Choice& c) { chooseStarting(c); });
    };
    // All three tasks are created before any is awaited, so the requests are under way together.
    // The lists may arrive in any order, and `starting` fills in what is possible each time.
    QCoro::Task<> sessions = fetch<QList<SessionRecord>>(QStringLiteral("sessions"), lists::sessions(api), {},
                                                         kit::replaceWhenLoaded(&m_state.sessions, starting));
    QCoro::Task<> terms = fetch<QList<TermRecord>>(QStringLiteral("terms"), lists::terms(api), {},
                                                   kit::replaceWhenLoaded(&m_state.terms, starting));
    QCoro::Task<> sections = fetch<QList<SectionRecord>>(QStringLiteral("sections"), lists::sections(api), {},
                                                         kit::replaceWhenLoaded(&m_state.sections, starting));
    return followedBy(allOf(std::move(sessions), std::move(terms), std::move(sections)),
                      [this] { return loadClasses(); });
}

void TimetableModel::chooseStarting(timetable::Choice& c) const {
    // Each list arrives once: a choice still empty is made from its list when that list is there.
    const SchoolStore::State& school = services().school().state();
    // Only an empty choice is filled, so what the user picked while the other lists were loading
    // is kept.
    if (c.session.isEmpty())
        c.session = timetable::startingSession(m_state.sessions, school.currentSession);
    if (c.term.isEmpty())
        c.term = timetable::startingTerm(m_state.terms, school.currentTerm);
    if (c.section.isEmpty() && !m_state.sections.isEmpty())
        c.section = m_state.sections.first().id;
}

QCoro::Task<> TimetableModel::loadClasses() {
    // The change passed on is empty, but changeChoices() still has work to do: it picks the class
    // arm again, now that there are classes to pick from.
    return fetch<QList<ClassArm>>(
        QStringLiteral("classes"), lists::classes(&services().api()), {},
        kit::replaceWhenLoaded(&m_state.classes, [this] { changeChoices([](timetable::Choice&) {}); }));
}

template <typename Change> void TimetableModel::changeChoices(Change change) {
    const timetable::Choice before = m_state.choice;
    timetable::Choice& choice = m_state.choice;
    change(choice);
    const bool sectionChanged = choice.section != before.section;
    if (sectionChanged) {
        choice.classArm.clear();
        m_state.slotForm.subject.clear(); // a subject of the old section
    }
    choice.classArm = timetable::armChoice(offeredArms(), choice.classArm);
    if (sectionChanged && !choice.section.isEmpty())
        loadSubjects(choice.section);
    if (choice != before)
        loadTimetable(); // without all four choices: an empty grid, and an answer on its way is dropped
    if (!choice.session.isEmpty() && !choice.term.isEmpty() && !m_state.classes.isEmpty() &&
        choice.session + u'|' + choice.term != m_othersPeriod) {
        loadOthers();
    } else if (!choice.classArm.isEmpty() && choice.classArm != before.classArm &&
               choice.session + u'|' + choice.term == m_othersPeriod) {
        // An arm that was the screen's own when the others were read, and whose answer never came.
        for (const ClassArm& arm : m_state.classes) {
            if (arm.id == choice.classArm || m_state.others.contains(arm.id) || m_reading.contains(arm.id) ||
                !arm.section.isObject())
                continue;
            m_state.othersUnread.removeAll(arm.id);
            loadOther(arm, choice);
        }
    }
    scheduleRecheck();
    commit();
}

QCoro::Task<> TimetableModel::loadTimetable() {
    const bool complete = m_state.choice.complete();
    m_state.loading = complete;
    if (complete)
        m_state.error.clear();
    commit();
    return fetch<QList<TimeSlot>>(
        QStringLiteral("timetable"), timetable::timetableOf(&services().api(), m_state.choice),
        kit::MessagePolicy{timetable::loadFailedText()}, // the service's message, else the fixed text
        [this](kit::Loaded<QList<TimeSlot>> r) {
            m_state.timeSlots = r.value ? std::move(*r.value) : QList<TimeSlot>();
            // No timetable yet (404) is an empty grid.
            const bool none = r.failure && r.failure->status() == 404;
            if (!r.ok() && !none)
                m_state.error = r.error;
            m_state.loading = false;
            // The arm's saved timetable is what the others are checked against once another arm is chosen.
            const timetable::Choice& c = m_state.choice;
            if ((r.ok() || none) && c.complete() && c.session + u'|' + c.term == m_othersPeriod) {
                m_state.others.insert(
                    c.classArm,
                    {c.classArm, timetable::armLabel(byId(m_state.classes, c.classArm)), m_state.timeSlots});
                m_state.othersUnread.removeAll(c.classArm);
            }
            recheck();
        });
}

QCoro::Task<> TimetableModel::loadOthers() {
    const timetable::Choice period = m_state.choice;
    m_othersPeriod = period.session + u'|' + period.term;
    m_state.others.clear();
    m_state.othersUnread.clear();
    m_state.othersPending = 0;
    m_reading.clear();
    QCoro::Task<> teachings = fetch<QList<timetable::Teaching>>(
        QString::fromLatin1("teachings"), timetable::teachingsOf(&services().api()), {},
        [this](kit::Loaded<QList<timetable::Teaching>> r) {
            // No assignment yet is a 404: nobody to clash.
            m_state.teachingsRead = r.ok() || (r.failure && r.failure->status() == 404);
            m_state.teachings = r.value.value_or(QList<timetable::Teaching>());
            scheduleRecheck();
        });
    std::vector<QCoro::Task<>> arms;
    for (const ClassArm& arm : m_state.classes) {
        if (arm.id == period.classArm)
            continue; // the screen's own load reads it
        if (!arm.section.isObject() || records::textOf(arm.section.toObject(), "_id").isEmpty()) {
            m_state.othersUnread << arm.id; // no section to ask for it by
            continue;
        }
        arms.push_back(loadOther(arm, period));
    }
    commit();
    co_await teachings;
    for (QCoro::Task<>& task : arms)
        co_await task;
}

QCoro::Task<> TimetableModel::loadOther(ClassArm arm, timetable::Choice period) {
    period.classArm = arm.id;
    period.section = records::textOf(arm.section.toObject(), "_id");
    const QString id = arm.id;
    const QString label = timetable::armLabel(arm);
    const QString round = m_othersPeriod;
    m_reading.insert(id);
    m_state.othersPending = int(m_reading.size());
    return fetch<QList<TimeSlot>>(
        QStringLiteral("other:") + id, timetable::timetableOf(&services().api(), period), {},
        [this, id, label, round](kit::Loaded<QList<TimeSlot>> r) {
            if (round != m_othersPeriod)
                return; // an answer for the session and term chosen before
            m_reading.remove(id);
            m_state.othersPending = int(m_reading.size());
            if (r.ok() || (r.failure && r.failure->status() == 404))
                m_state.others.insert(id, {id, label, r.value.value_or(QList<TimeSlot>())});
            else
                m_state.othersUnread << id;
            scheduleRecheck();
        });
}

void TimetableModel::scheduleRecheck() {
    m_recheckTimer.start();
}

void TimetableModel::recheck() {
    m_recheckTimer.stop();
    const timetable::Choice& c = m_state.choice;
    if (c.classArm.isEmpty() || c.session + u'|' + c.term != m_othersPeriod) {
        m_state.clashes.clear();
        return;
    }
    const ClassArm arm = byId(m_state.classes, c.classArm);
    const timetable::ClashIndex index(m_state.others.values(), m_state.teachings, c,
                                      byId(m_state.sessions, c.session).session,
                                      byId(m_state.terms, c.term).term);
    m_state.clashes = index.check({c.classArm, timetable::armLabel(arm), m_state.timeSlots});
}

QString TimetableModel::clashCheckText() const {
    if (m_state.othersPending > 0)
        return QStringLiteral("Reading the other class timetables for the clash check\u2026");
    const QString own = m_state.choice.classArm;
    const int checked = int(m_state.others.size()) - (m_state.others.contains(own) ? 1 : 0);
    const int unread = int(m_state.othersUnread.size()) - int(m_state.othersUnread.count(own));
    return timetable::checkedText(checked, unread, m_state.teachingsRead,
                                  m_state.teachings.size() >= timetable::kAssignmentLimit);
}

QStringList TimetableModel::clashReasons(int slot) const {
    QStringList out;
    for (const timetable::Clash& clash : m_state.clashes) {
        if (clash.slot == slot)
            out << clash.reason;
    }
    return out;
}

QCoro::Task<> TimetableModel::loadSubjects(const QString& sectionId) {
    return fetch<QList<SubjectRecord>>(
        QStringLiteral("subjects"), timetable::subjectsOf(&services().api(), sectionId), {},
        [this](kit::Loaded<QList<SubjectRecord>> r) {
            // A failed load leaves no subjects, rather than those of another section.
            m_state.subjects = r.value ? std::move(*r.value) : QList<SubjectRecord>();
        });
}

void TimetableModel::setSection(const QString& sectionId) {
    changeChoices([&sectionId](timetable::Choice& c) { c.section = sectionId; });
}

void TimetableModel::setClassArm(const QString& classId) {
    changeChoices([&classId](timetable::Choice& c) { c.classArm = classId; });
}

void TimetableModel::setSession(const QString& sessionId) {
    changeChoices([&sessionId](timetable::Choice& c) { c.session = sessionId; });
}

void TimetableModel::setTerm(const QString& termId) {
    changeChoices([&termId](timetable::Choice& c) { c.term = termId; });
}

void TimetableModel::removeSlot(int index) {
    if (index < 0 || index >= m_state.timeSlots.size())
        return;
    m_state.timeSlots.removeAt(index);
    recheck();
    commit();
}

void TimetableModel::openSlotDialog() {
    if (!canAddSlot())
        return;
    m_state.slotDialogOpen = true;
    commit();
}

void TimetableModel::closeSlotDialog() {
    // The form is left as it is, so what was entered is there when the dialog opens again.
    m_state.slotDialogOpen = false;
    commit();
}

void TimetableModel::setSlotDay(const QString& day) {
    m_state.slotForm.day = day;
    commit();
}

void TimetableModel::setSlotStart(const QString& time) {
    m_state.slotForm.start = time;
    commit();
}

void TimetableModel::setSlotEnd(const QString& time) {
    m_state.slotForm.end = time;
    commit();
}

void TimetableModel::setSlotSubject(const QString& subjectName) {
    m_state.slotForm.subject = subjectName;
    commit();
}

bool TimetableModel::addSlot() {
    if (!canSubmitSlot())
        return false;
    const SlotForm& form = m_state.slotForm;
    // No check of the times against each other or against other timeSlots: entered as the school plans it.
    m_state.timeSlots.append(timetable::newSlot(form.day, form.start, form.end, form.subject));
    m_state.slotForm.subject.clear();
    m_state.slotDialogOpen = false;
    recheck();
    commit();
    return true;
}

QCoro::Task<bool> TimetableModel::save() {
    if (m_state.saving || !m_state.choice.complete())
        co_return false;
    m_state.error.clear();
    QCoro::Task<kit::WriteResult> w =
        write({timetable::saveWrite(m_state.choice, m_state.timeSlots),
               kit::MessagePolicy::write(timetable::saveFailedText()), &m_state.saving},
              [this](const kit::WriteResult& r) {
                  if (r.refused()) {
                      m_state.error = r.error; // the slots stay for another try
                      return;
                  }
                  m_state.saved = true;
                  m_savedTimer.start();
                  // Checked against when another arm is chosen.
                  const timetable::Choice& c = m_state.choice;
                  if (c.session + u'|' + c.term == m_othersPeriod)
                      m_state.others.insert(
                          c.classArm, {c.classArm, timetable::armLabel(byId(m_state.classes, c.classArm)),
                                       m_state.timeSlots});
              });
    const kit::WriteResult r = co_await w; // do not touch `this` after this line
    co_return r.ok();
}

} // namespace zentrova

namespace zentrova {

void TimetableModel::requestSave() {
    if (!canSave() || !m_state.choice.complete())
        return;
    recheck();
    if (!m_state.clashes.isEmpty()) {
        m_state.confirmingClashes = true;
        commit();
        return;
    }
    save();
}

void TimetableModel::confirmSave() {
    if (!m_state.confirmingClashes)
        return;
    m_state.confirmingClashes = false;
    commit();
    save();
}

void TimetableModel::cancelSave() {
    if (!m_state.confirmingClashes)
        return;
    m_state.confirmingClashes = false;
    commit();
}

} // namespace zentrova
