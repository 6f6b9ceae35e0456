#include "academic/timetable_model.h"

#include "academic/subject_rules.h"
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/json_util.h"
#include "core/mutation_queue.h"
#include "core/school_store.h"

#include <QPointer>

namespace zentrova {

namespace {

QJsonObject byId(const QList<QJsonObject>& records, const QString& id) {
    if (id.isEmpty())
        return {};
    for (const QJsonObject& r : records) {
        if (r.value(QLatin1String("_id")).toString() == id)
            return r;
    }
    return {};
}

QList<QJsonObject> listOf(const std::optional<QJsonValue>& body, const char* member) {
    return body ? subjects::objectsOf(body->toObject().value(QLatin1String(member))) : QList<QJsonObject>();
}

} // namespace

TimetableModel::TimetableModel(AppServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services) {
    m_savedTimer.setSingleShot(true);
    m_savedTimer.setInterval(kSavedMs);
    connect(&m_savedTimer, &QTimer::timeout, this, [this] {
        m_state.saved = false;
        update();
    });
}

QList<QJsonObject> TimetableModel::offeredArms() const {
    return timetable::offeredArms(m_state.classes, m_state.choice.section);
}

QJsonObject TimetableModel::chosenSession() const {
    return byId(m_state.sessions, m_state.choice.session);
}

QJsonObject TimetableModel::chosenTerm() const {
    return byId(m_state.terms, m_state.choice.term);
}

QJsonObject TimetableModel::chosenSection() const {
    return byId(m_state.sections, m_state.choice.section);
}

QJsonObject TimetableModel::chosenArm() const {
    return byId(m_state.classes, m_state.choice.classArm);
}

TimetableSheet TimetableModel::sheet() const {
    TimetableSheet sheet;
    const std::optional<QJsonObject>& school = m_services.school().state().school;
    if (school)
        sheet.school = school->value(QLatin1String("schoolName")).toString();
    sheet.title = QStringLiteral("Class Timetable");
    const auto add = [&sheet](const char* label, const QString& value) {
        if (!value.isEmpty())
            sheet.details << QString::fromLatin1(label) + value;
    };
    add("Class: ", timetable::armLabel(chosenArm()));
    add("Section: ", chosenSection().value(QLatin1String("name")).toString());
    add("Session: ", chosenSession().value(QLatin1String("session")).toString());
    add("Term: ", chosenTerm().value(QLatin1String("term")).toString());
    for (const QString& day : timetable::days()) {
        TimetableSheet::Day column{day, {}};
        for (int i : timetable::daySlots(m_state.timeSlots, day))
            column.periods.append(
                {timetable::slotTimes(m_state.timeSlots[i]), timetable::subjectOf(m_state.timeSlots[i])});
        sheet.days.append(column);
    }
    return sheet;
}

QCoro::Task<> TimetableModel::start() {
    QPointer<TimetableModel> self(this);
    ApiClient* api = &m_services.api();
    QCoro::Task<std::optional<QJsonValue>> sessionCall =
        subjects::fetchBody(api, subjects::sessionsRequest());
    QCoro::Task<std::optional<QJsonValue>> termCall = subjects::fetchBody(api, subjects::termsRequest());
    QCoro::Task<std::optional<QJsonValue>> sectionCall =
        subjects::fetchBody(api, subjects::sectionsRequest());

    // Each starting choice is made once, when its list arrives and the choice is still empty.
    const std::optional<QJsonValue> sessions = co_await sessionCall;
    if (!self)
        co_return;
    timetable::Choice before = m_state.choice;
    m_state.sessions = listOf(sessions, "sessions");
    if (m_state.choice.session.isEmpty())
        m_state.choice.session =
            timetable::startingSession(m_state.sessions, m_services.school().state().currentSession);
    choicesChanged(before);

    const std::optional<QJsonValue> terms = co_await termCall;
    if (!self)
        co_return;
    before = m_state.choice;
    m_state.terms = listOf(terms, "terms");
    if (m_state.choice.term.isEmpty())
        m_state.choice.term = timetable::startingTerm(m_state.terms, m_services.school().state().currentTerm);
    choicesChanged(before);

    const std::optional<QJsonValue> sections = co_await sectionCall;
    if (!self)
        co_return;
    before = m_state.choice;
    m_state.sections = listOf(sections, "sections");
    if (m_state.choice.section.isEmpty() && !m_state.sections.isEmpty())
        m_state.choice.section = m_state.sections.first().value(QLatin1String("_id")).toString();
    choicesChanged(before);

    QCoro::Task<std::optional<QJsonValue>> classCall = subjects::fetchBody(api, subjects::classesRequest());
    const std::optional<QJsonValue> classes = co_await classCall;
    if (!self)
        co_return;
    before = m_state.choice;
    m_state.classes = classes ? subjects::flattenGroups(json::unwrap(*classes)) : QList<QJsonObject>();
    choicesChanged(before);
}

void TimetableModel::choicesChanged(const timetable::Choice& before) {
    timetable::Choice& choice = m_state.choice;
    const bool sectionChanged = choice.section != before.section;
    if (sectionChanged) {
        choice.classArm.clear();
        m_state.slotForm.subject.clear(); // a subject of the old section
    }
    choice.classArm = timetable::armChoice(offeredArms(), choice.classArm);
    if (sectionChanged && !choice.section.isEmpty())
        loadSubjects(choice.section);
    if (choice != before) {
        if (choice.complete()) {
            loadTimetable();
        } else {
            // No timetable belongs to an incomplete choice; an answer still on its way is dropped too.
            ++m_timetableLoad;
            m_state.timeSlots.clear();
            m_state.loading = false;
        }
    }
    update();
}

QCoro::Task<> TimetableModel::loadTimetable() {
    const timetable::Choice choice = m_state.choice;
    if (!choice.complete())
        co_return;
    QPointer<TimetableModel> self(this);
    const int load = ++m_timetableLoad;
    m_state.loading = true;
    m_state.error.clear();
    update();

    QList<QJsonObject> timeSlots;
    std::optional<QString> failure;
    try {
        QCoro::Task<ApiResponse> call = m_services.api().request(timetable::timetableRequest(choice));
        const ApiResponse response = co_await call;
        timeSlots = timetable::slotsOf(response.data);
    } catch (const ApiError& e) {
        if (e.status() != 404) // no timetable yet: an empty grid
            failure = errorText(e, timetable::loadFailedText(), false);
    } catch (const std::exception&) {
        failure = timetable::loadFailedText();
    }
    if (!self || load != m_timetableLoad)
        co_return;
    m_state.timeSlots = timeSlots;
    if (failure)
        m_state.error = *failure;
    m_state.loading = false;
    update();
}

QCoro::Task<> TimetableModel::loadSubjects(QString sectionId) {
    QPointer<TimetableModel> self(this);
    const int load = ++m_subjectLoad;
    QCoro::Task<std::optional<QJsonValue>> call =
        subjects::fetchBody(&m_services.api(), timetable::sectionSubjectsRequest(sectionId));
    const std::optional<QJsonValue> body = co_await call;
    if (!self || load != m_subjectLoad)
        co_return;
    m_state.subjects = body ? subjects::objectsOf(json::unwrap(*body)) : QList<QJsonObject>();
    update();
}

void TimetableModel::setSection(const QString& sectionId) {
    const timetable::Choice before = m_state.choice;
    m_state.choice.section = sectionId;
    choicesChanged(before);
}

void TimetableModel::setClassArm(const QString& classId) {
    const timetable::Choice before = m_state.choice;
    m_state.choice.classArm = classId;
    choicesChanged(before);
}

void TimetableModel::setSession(const QString& sessionId) {
    const timetable::Choice before = m_state.choice;
    m_state.choice.session = sessionId;
    choicesChanged(before);
}

void TimetableModel::setTerm(const QString& termId) {
    const timetable::Choice before = m_state.choice;
    m_state.choice.term = termId;
    choicesChanged(before);
}

void TimetableModel::removeSlot(int index) {
    if (index < 0 || index >= m_state.timeSlots.size())
        return;
    m_state.timeSlots.removeAt(index);
    update();
}

void TimetableModel::openSlotDialog() {
    if (!canAddSlot())
        return;
    m_state.slotDialogOpen = true;
    update();
}

void TimetableModel::closeSlotDialog() {
    m_state.slotDialogOpen = false;
    update();
}

void TimetableModel::setSlotDay(const QString& day) {
    m_state.slotForm.day = day;
    update();
}

void TimetableModel::setSlotStart(const QString& time) {
    m_state.slotForm.start = time;
    update();
}

void TimetableModel::setSlotEnd(const QString& time) {
    m_state.slotForm.end = time;
    update();
}

void TimetableModel::setSlotSubject(const QString& subjectName) {
    m_state.slotForm.subject = subjectName;
    update();
}

bool TimetableModel::addSlot() {
    if (!canSubmitSlot())
        return false;
    const SlotForm& form = m_state.slotForm;
    // No check of the times against each other or against other timeSlots: entered as the school plans it.
    m_state.timeSlots.append(timetable::newSlot(form.day, form.start, form.end, form.subject));
    m_state.slotForm.subject.clear();
    m_state.slotDialogOpen = false;
    update();
    return true;
}

QCoro::Task<bool> TimetableModel::save() {
    const timetable::Choice choice = m_state.choice;
    if (m_state.saving || !choice.complete())
        co_return false;
    QPointer<TimetableModel> self(this);
    m_state.saving = true;
    m_state.error.clear();
    update();
    std::optional<QString> refusal;
    try {
        QCoro::Task<RunResult> run = m_services.queue().run(timetable::saveWrite(choice, m_state.timeSlots));
        co_await run;
    } catch (const std::exception& e) {
        refusal = errorText(e, timetable::saveFailedText(), false);
    }
    if (!self)
        co_return false;
    m_state.saving = false;
    if (refusal) {
        m_state.error = *refusal;
    } else {
        m_state.saved = true;
        m_savedTimer.start();
    }
    update();
    co_return !refusal;
}

void TimetableModel::update() {
    emit changed();
}

} // namespace zentrova
