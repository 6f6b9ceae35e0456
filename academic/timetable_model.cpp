/*
 * Keeps the state behind a timetable editor: the four choices (section, class arm, session, term),
 * the lists they come from and the slots of the chosen timetable. Every change of a choice passes
 * through changeChoices(), which settles the class arm, starts the loads that follow from it and
 * commits. start() fetches sessions, terms and sections side by side and then the classes. Slots
 * are added and removed in memory, and save() sends the whole list.
 */
#include "academic/timetable_model.h"

#include "core/app_services.h"
#include "core/school_store.h"
#include "shell/kit/reference_lists.h"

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
    // Takes the "saved" mark away again kSavedMs after a save.
    m_savedTimer.setSingleShot(true);
    m_savedTimer.setInterval(kSavedMs);
    connect(&m_savedTimer, &QTimer::timeout, this, [this] {
        m_state.saved = false;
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
    // A copy, because `choice` below is a reference to the state and is changed in place.
    const timetable::Choice before = m_state.choice;
    timetable::Choice& choice = m_state.choice;
    change(choice);
    const bool sectionChanged = choice.section != before.section;
    if (sectionChanged) {
        // The arm belonged to the old section. Going from section A to B clears it, picks an arm
        // among those of B, and loads the subjects of B and then the timetable.
        choice.classArm.clear();
        m_state.slotForm.subject.clear(); // a subject of the old section
    }
    // Must come after `change` and the clearing above, because offeredArms() reads the section
    // from the state.
    choice.classArm = timetable::armChoice(offeredArms(), choice.classArm);
    if (sectionChanged && !choice.section.isEmpty())
        loadSubjects(choice.section);
    // Picking the term already chosen changes nothing, so the grid and any unsaved slots stay.
    if (choice != before)
        loadTimetable(); // without all four choices: an empty grid, and an answer on its way is dropped
    commit();
}

QCoro::Task<> TimetableModel::loadTimetable() {
    // With a choice missing, the loading mark stays off and an earlier error is kept.
    const bool complete = m_state.choice.complete();
    m_state.loading = complete;
    if (complete)
        m_state.error.clear();
    commit();
    return fetch<QList<TimeSlot>>(
        QStringLiteral("timetable"), timetable::timetableOf(&services().api(), m_state.choice),
        kit::MessagePolicy{timetable::loadFailedText()}, // the service's message, else the fixed text
        [this](kit::Loaded<QList<TimeSlot>> r) {
            // A failure empties the grid as well, so slots of the class shown before cannot stand
            // under the new choice.
            m_state.timeSlots = r.value ? std::move(*r.value) : QList<TimeSlot>();
            // No timetable yet (404) is an empty grid.
            if (!r.ok() && !(r.failure && r.failure->status() == 404))
                m_state.error = r.error;
            m_state.loading = false;
        });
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
    // Later slots move up by one: after removing 2, the slot that was 3 is now 2, so positions
    // taken earlier are out of date.
    m_state.timeSlots.removeAt(index);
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
    // Day and times stay in the form, ready for the next slot; the subject has to be chosen anew.
    m_state.slotForm.subject.clear();
    m_state.slotDialogOpen = false;
    commit();
    return true;
}

QCoro::Task<bool> TimetableModel::save() {
    // Refuses a second save while one is running, and a save that does not say which timetable it
    // is for.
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
                  // Starting a running timer begins its time again, so a second save soon after
                  // the first keeps the mark for the full interval.
                  m_savedTimer.start();
              });
    const kit::WriteResult r = co_await w; // do not touch `this` after this line
    co_return r.ok();
}

} // namespace zentrova
