#include "seed_demo.h"

#include "accounts.h"
#include "collections.h"
#include "db.h"
#include "demo_school.h"
#include "records.h"
#include "result_generation.h"
#include "secrets.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace zentrova::service {

namespace {

// Reads an absent key as an empty string. An arm without a subclass therefore compares as "" in
// the tests on Gold and Science.
QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

// Formats a day as a UTC timestamp: midnight(2025, 9, 8) gives "2025-09-08T00:00:00.000Z". The
// sessions store their dates in this form, the terms use the plain form of date().
QString midnight(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
}

// Gives the day alone, as the terms store it: date(2025, 9, 8) is "2025-09-08".
QString date(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate);
}

class Seeder {
public:
    Seeder(Db& db, Accounts& accounts, const QString& schoolId, const QString& demoPassword)
        : accounts_(accounts)
        , demo_(db, schoolId) {
        // One Argon2id derivation for all demo accounts: they share the demo password.
        demoHash_ = hashPassword(demoPassword);
        // hashPassword reports failure by an empty string. Stopping here, before run() adds a
        // record, avoids demo accounts that nobody could sign in to; the exception also leaves
        // seedDemo before the mark is set.
        if (demoHash_.isEmpty())
            throw DbError("password hashing failed");
    }

    void run() {
        demo_.director = findDirector();
        academicStructure();
        staff();
        seedDemoStaff(demo_, accounts_);
        formMasters();
        curriculum();
        seedDemoTimetables(demo_);
        students();
        seedDemoRecords(demo_);
        seedDemoAttendance(demo_);
        seedDemoExpenses(demo_);
        seedDemoNotifications(demo_);
        seedDemoComplaints(demo_);
        seedDemoScoreSheets(demo_); // before the results generated from them
        seedDemoResults(demo_);
        seedDemoAdmissions(demo_);
        seedDemoFees(demo_);
        seedDemoBranches(demo_);
        seedDemoCalendar(demo_);
        seedDemoActivities(demo_);
    }

private:
    // The director is made with the school, not here, so the record is looked up by its staffType.
    // With none found the id is empty, and the records that follow carry an empty createdById.
    QString findDirector() {
        for (const QJsonObject& member : demo_.db.all(collections::Staff, demo_.school)) {
            if (str(member, "staffType") == QLatin1String("director"))
                return str(member, "_id");
        }
        return {};
    }

    void academicStructure() {
        // Lists come back in the order records were added; the active session leads so that screens
        // starting from "the first session" start from the one the terms belong to.
        demo_.session =
            str(demo_.add(collections::Sessions, {{QStringLiteral("session"), QStringLiteral("2025/2026")},
                                                  {QStringLiteral("openDate"), midnight(2025, 9, 8)},
                                                  {QStringLiteral("closeDate"), midnight(2026, 7, 24)},
                                                  {QStringLiteral("status"), QStringLiteral("active")},
                                                  {QStringLiteral("createdById"), demo_.director}}),
                "_id");
        // A past session beside the active one. Its id is not kept, and the terms and enrolments
        // below all use demo_.session.
        demo_.add(collections::Sessions, {{QStringLiteral("session"), QStringLiteral("2024/2025")},
                                          {QStringLiteral("openDate"), midnight(2024, 9, 9)},
                                          {QStringLiteral("closeDate"), midnight(2025, 7, 25)},
                                          {QStringLiteral("status"), QStringLiteral("inactive")},
                                          {QStringLiteral("createdById"), demo_.director}});
        // The dates are ready-made text from date(); the status is stored as written.
        struct TermSpec {
            const char* term;
            QString open;
            QString close;
            const char* status;
        };
        // The first entry has to stay the active one: form masters and subject assignments are
        // filed under demo_.terms.first(). It is also the term currentPeriod finds by its active
        // status.
        const TermSpec terms[] = {{"1st", date(2025, 9, 8), date(2025, 12, 12), "active"},
                                  {"2nd", date(2026, 1, 5), date(2026, 4, 2), "inactive"},
                                  {"3rd", date(2026, 4, 27), date(2026, 7, 24), "inactive"}};
        for (const TermSpec& spec : terms) {
            // A term holds its session twice, as a label and as an id. The id is what ties the
            // records together: the timetable routes compare it with the session chosen, and
            // currentPeriod uses it to find the session.
            demo_.terms.append(
                str(demo_.add(collections::Terms, {{QStringLiteral("term"), QLatin1String(spec.term)},
                                                   {QStringLiteral("session"), QStringLiteral("2025/2026")},
                                                   {QStringLiteral("sessionId"), demo_.session},
                                                   {QStringLiteral("openDate"), spec.open},
                                                   {QStringLiteral("closeDate"), spec.close},
                                                   {QStringLiteral("status"), QLatin1String(spec.status)},
                                                   {QStringLiteral("createdById"), demo_.director}}),
                    "_id"));
        }
        // Describes a section by its class levels and the arms each level is split into. An empty
        // arm list means the levels are not split.
        struct SectionSpec {
            const char* name;
            QStringList codes;
            QStringList arms;
        };
        // The position in this table matters, because SubjectSpec refers to a section by index: 0
        // nursery, 1 primary, 2 junior and 3 senior secondary. A section inserted in the middle
        // would move subjects to the wrong one. The table yields 2 + 6 + 3 × 2 + 3 × 2 = 20 class
        // arms.
        const SectionSpec sections[] = {
            {"Nursery School", {QStringLiteral("Nursery 1"), QStringLiteral("Nursery 2")}, {}},
            {"Primary School",
             {QStringLiteral("Primary 1"), QStringLiteral("Primary 2"), QStringLiteral("Primary 3"),
              QStringLiteral("Primary 4"), QStringLiteral("Primary 5"), QStringLiteral("Primary 6")},
             {}},
            {"Junior Secondary School",
             {QStringLiteral("JSS 1"), QStringLiteral("JSS 2"), QStringLiteral("JSS 3")},
             {QStringLiteral("Gold"), QStringLiteral("Diamond")}},
            {"Senior Secondary School",
             {QStringLiteral("SSS 1"), QStringLiteral("SSS 2"), QStringLiteral("SSS 3")},
             {QStringLiteral("Science"), QStringLiteral("Arts")}},
        };
        for (const SectionSpec& spec : sections) {
            const QString sectionId =
                str(demo_.add(collections::Sections, {{QStringLiteral("name"), QLatin1String(spec.name)},
                                                      {QStringLiteral("status"), QStringLiteral("active")},
                                                      {QStringLiteral("createdById"), demo_.director}}),
                    "_id");
            // Appended in table order, which is what lets curriculum() use SubjectSpec::section as
            // an index into this list.
            demo_.sections.append(sectionId);
            for (const QString& code : spec.codes) {
                // An unsplit level gets a list with one blank arm, so the loop below still runs
                // once for it. Looping over the empty list itself would create no nursery or
                // primary class.
                const QStringList arms = spec.arms.isEmpty() ? QStringList{QString()} : spec.arms;
                for (const QString& arm : arms) {
                    QJsonObject doc{{QStringLiteral("code"), code},
                                    {QStringLiteral("sectionId"), sectionId},
                                    {QStringLiteral("status"), QStringLiteral("active")},
                                    {QStringLiteral("createdById"), demo_.director}};
                    // Unsplit levels have no subclass key at all, as opposed to an empty one.
                    if (!arm.isEmpty())
                        doc.insert(QStringLiteral("subclass"), arm);
                    // The whole record is kept, not just its id, since later steps read its code,
                    // subclass and sectionId as well.
                    demo_.classes.append(demo_.add(collections::Classes, doc));
                }
            }
        }
    }

    // Adds a staff record and its account, and returns the new id. `login` decides whether the
    // account gets the demo password, and `mustChange` is stored as passwordUpdateRequired. The
    // staff number goes up with each call, so the order of calls fixes who gets which number.
    QString addStaff(const QString& first, const QString& surname, const QString& gender, const QString& role,
                     const QString& email, bool login, bool mustChange = false,
                     const QString& status = QStringLiteral("active")) {
        const int number = ++staffNumber_;
        // The phone number is worked out from the staff number so that the records differ: number
        // 2 gives 1000000 + 2 × 7919 = 1015838 and so "08031015838". The same number, padded to
        // three digits, gives the staffId "ZDA/STF/002".
        const QJsonObject doc = demo_.add(
            collections::Staff,
            {{QStringLiteral("firstName"), first},
             {QStringLiteral("surname"), surname},
             {QStringLiteral("otherName"), QString()},
             {QStringLiteral("email"), email},
             {QStringLiteral("phoneNumber"),
              QStringLiteral("0803%1").arg(1000000 + number * 7919, 7, 10, QLatin1Char('0'))},
             {QStringLiteral("gender"), gender},
             {QStringLiteral("staffType"), role},
             {QStringLiteral("staffId"), QStringLiteral("ZDA/STF/%1").arg(number, 3, 10, QLatin1Char('0'))},
             {QStringLiteral("status"), status},
             {QStringLiteral("permissions"), QJsonArray()},
             {QStringLiteral("isUniversalDirector"), false},
             {QStringLiteral("passwordUpdateRequired"), mustChange},
             {QStringLiteral("schoolId"), demo_.school}});
        const QString id = str(doc, "_id");
        // Credentials go to Accounts and are not part of the staff record. Without `login` the
        // hash passed is empty, and verifyPassword refuses an empty hash whatever password is
        // given.
        accounts_.setPasswordHash(id, demo_.school, email, login ? demoHash_ : QString(), login);
        return id;
    }

    // Creates the staff in a fixed order, which settles their numbers: the principal is 002, the
    // demo teacher 006 and the teachers of the list 008 to 025. Someone added in the middle shifts
    // the numbers and phone numbers of those after. Ids are kept only for people the demo data
    // refers to later.
    void staff() {
        staffNumber_ = 1; // the director, made with the school, is ZDA/STF/001
        const QString domain = QStringLiteral("@zentrova-academy.test");
        // The id is kept in demo_ for the steps that follow; only its email and role tell this
        // account from the others that can sign in, as they share one password hash.
        demo_.principal =
            addStaff(QStringLiteral("Babatunde"), QStringLiteral("Adeyemi"), QStringLiteral("Male"),
                     QStringLiteral("principal"), QStringLiteral("principal") + domain, true);
        demo_.adminOfficer =
            addStaff(QStringLiteral("Ngozi"), QStringLiteral("Eze"), QStringLiteral("Female"),
                     QStringLiteral("admin-officer"), QStringLiteral("admin") + domain, true);
        // This id is not kept in demo_, unlike those of the officers around it.
        addStaff(QStringLiteral("Ibrahim"), QStringLiteral("Musa"), QStringLiteral("Male"),
                 QStringLiteral("exam-officer"), QStringLiteral("exams") + domain, true);
        demo_.financeOfficer =
            addStaff(QStringLiteral("Funmilayo"), QStringLiteral("Bakare"), QStringLiteral("Female"),
                     QStringLiteral("finance-officer"), QStringLiteral("bursar") + domain, true);
        // Kept apart from demo_.teachers: formMasters and curriculum give this teacher particular
        // classes, and the rotation over the list must not add others.
        demo_.demoTeacher = addStaff(QStringLiteral("Chinedu"), QStringLiteral("Obi"), QStringLiteral("Male"),
                                     QStringLiteral("teacher"), QStringLiteral("teacher") + domain, true);
        // The last argument sets passwordUpdateRequired, which gives the demo one account that can
        // sign in but is marked as due for a new password.
        addStaff(QStringLiteral("Amaka"), QStringLiteral("Nwosu"), QStringLiteral("Female"),
                 QStringLiteral("teacher"), QStringLiteral("new.teacher") + domain, true, true);

        // These 18 make up the pool that form classes and subjects are handed out from, in this
        // order.
        const QList<std::pair<QString, QString>> teachers = {
            {QStringLiteral("Yusuf"), QStringLiteral("Bello")},
            {QStringLiteral("Grace"), QStringLiteral("Johnson")},
            {QStringLiteral("Emeka"), QStringLiteral("Nnamdi")},
            {QStringLiteral("Halima"), QStringLiteral("Sani")},
            {QStringLiteral("Tunde"), QStringLiteral("Ogunleye")},
            {QStringLiteral("Kemi"), QStringLiteral("Alabi")},
            {QStringLiteral("Peter"), QStringLiteral("Okon")},
            {QStringLiteral("Zainab"), QStringLiteral("Lawal")},
            {QStringLiteral("Segun"), QStringLiteral("Ojo")},
            {QStringLiteral("Blessing"), QStringLiteral("Udo")},
            {QStringLiteral("Musa"), QStringLiteral("Danjuma")},
            {QStringLiteral("Chioma"), QStringLiteral("Agu")},
            {QStringLiteral("Femi"), QStringLiteral("Adebayo")},
            {QStringLiteral("Aisha"), QStringLiteral("Garba")},
            {QStringLiteral("Obinna"), QStringLiteral("Chukwu")},
            {QStringLiteral("Hauwa"), QStringLiteral("Yakubu")},
            {QStringLiteral("Kunle"), QStringLiteral("Afolabi")},
            {QStringLiteral("Esther"), QStringLiteral("Essien")},
        };
        // Must repeat first names exactly as they are spelled in the list above. A first name that
        // is not found here is recorded as male.
        const QStringList female = {
            QStringLiteral("Grace"),  QStringLiteral("Halima"),   QStringLiteral("Kemi"),
            QStringLiteral("Zainab"), QStringLiteral("Blessing"), QStringLiteral("Chioma"),
            QStringLiteral("Aisha"),  QStringLiteral("Hauwa"),    QStringLiteral("Esther")};
        // The email is built from the lower-cased names, such as "first.surname" before the
        // domain, so two teachers with the same full name would share an address. These teachers
        // have no login.
        for (const auto& [first, surname] : teachers) {
            const QString gender = female.contains(first) ? QStringLiteral("Female") : QStringLiteral("Male");
            demo_.teachers.append(addStaff(first, surname, gender, QStringLiteral("teacher"),
                                           first.toLower() + QLatin1Char('.') + surname.toLower() + domain,
                                           false));
        }
        // An inactive teacher, left out of demo_.teachers so that the rotation cannot assign a
        // class or subject to someone who is no longer working.
        addStaff(QStringLiteral("Samuel"), QStringLiteral("Adeniran"), QStringLiteral("Male"),
                 QStringLiteral("teacher"), QStringLiteral("samuel.adeniran") + domain, false, false,
                 QStringLiteral("inactive"));
        addStaff(QStringLiteral("Sunday"), QStringLiteral("Etim"), QStringLiteral("Male"),
                 QStringLiteral("non-academic"), QStringLiteral("sunday.etim") + domain, false);
        demo_.librarian = addStaff(QStringLiteral("Rita"), QStringLiteral("Okoro"), QStringLiteral("Female"),
                                   QStringLiteral("librarian"), QStringLiteral("library") + domain, false);
        addStaff(QStringLiteral("Joy"), QStringLiteral("Ibe"), QStringLiteral("Female"),
                 QStringLiteral("counselor"), QStringLiteral("counselor") + domain, false);
    }

    // Gives each class arm one current form master for the active session and its first term.
    void formMasters() {
        // The demo teacher is form master of JSS 1 Gold only; the other arms go round the other teachers.
        int next = 0;
        for (const QJsonObject& arm : demo_.classes) {
            // Both fields are needed, because the code "JSS 1" is shared by the Gold and Diamond
            // arms.
            const bool jss1Gold =
                str(arm, "code") == QLatin1String("JSS 1") && str(arm, "subclass") == QLatin1String("Gold");
            // The counter moves only when the list is used, so the demo teacher's arm does not
            // cost anyone a turn. With 20 arms and 18 teachers, 19 turns are taken: the last has
            // the counter at 18, and 18 % 18 = 0 returns to the first teacher, who then has two
            // arms. The list must not be empty.
            const QString teacher =
                jss1Gold ? demo_.demoTeacher : demo_.teachers.at(next++ % demo_.teachers.size());
            demo_.add(collections::FormMasters, {{QStringLiteral("classId"), str(arm, "_id")},
                                                 {QStringLiteral("teacherId"), teacher},
                                                 {QStringLiteral("sessionId"), demo_.session},
                                                 {QStringLiteral("termId"), demo_.terms.first()},
                                                 {QStringLiteral("isCurrent"), true},
                                                 {QStringLiteral("createdById"), demo_.director}});
        }
    }

    // Adds the subjects, then assigns some of them to the secondary arms with a teacher. It leaves
    // two lookups in demo_: the subject codes assigned to each class id, and the name of each
    // assigned code.
    void curriculum() {
        // `section` is an index into demo_.sections, so it has to follow the order of the table in
        // academicStructure().
        struct SubjectSpec {
            int section;
            const char* name;
            const char* code;
        };
        // Names repeat between sections, codes do not: mathematics is PMTH, JMTH and SMTH. The
        // rest of this method therefore identifies a subject by its code, and a repeated code
        // would replace the earlier subject's id in byCode.
        const SubjectSpec subjects[] = {
            {0, "Number Work", "NUM"},
            {0, "Letter Work", "LTW"},
            {0, "Rhymes and Songs", "RHY"},
            {1, "Mathematics", "PMTH"},
            {1, "English Language", "PENG"},
            {1, "Basic Science", "PBSC"},
            {1, "Social Studies", "PSOS"},
            {1, "Civic Education", "PCVE"},
            {2, "Mathematics", "JMTH"},
            {2, "English Language", "JENG"},
            {2, "Basic Science", "JBSC"},
            {2, "Basic Technology", "JBTE"},
            {2, "Business Studies", "JBUS"},
            {2, "Social Studies", "JSOS"},
            {2, "Agricultural Science", "JAGR"},
            {2, "Computer Studies", "JCMP"},
            {3, "Mathematics", "SMTH"},
            {3, "English Language", "SENG"},
            {3, "Physics", "PHY"},
            {3, "Chemistry", "CHM"},
            {3, "Biology", "BIO"},
            {3, "Economics", "ECO"},
            {3, "Government", "GOV"},
            {3, "Literature in English", "LIT"},
            {3, "Further Mathematics", "FMTH"},
        };
        // Leads from a subject's code to the id of its new record. A code that is not in it gives
        // an empty id without any error, so the codes in the lists below must match the table
        // above.
        QHash<QString, QString> byCode;
        for (const SubjectSpec& spec : subjects) {
            byCode.insert(QLatin1String(spec.code),
                          str(demo_.add(collections::Subjects,
                                        {{QStringLiteral("subjectName"), QLatin1String(spec.name)},
                                         {QStringLiteral("subjectCode"), QLatin1String(spec.code)},
                                         {QStringLiteral("sectionId"), demo_.sections.at(spec.section)},
                                         {QStringLiteral("status"), QStringLiteral("active")},
                                         {QStringLiteral("createdById"), demo_.director}}),
                              "_id"));
        }
        // An inactive subject of the junior section, index 2. It is not entered in byCode, so it
        // cannot be assigned by code.
        demo_.add(collections::Subjects, {{QStringLiteral("subjectName"), QStringLiteral("French")},
                                          {QStringLiteral("subjectCode"), QStringLiteral("JFRN")},
                                          {QStringLiteral("sectionId"), demo_.sections.at(2)},
                                          {QStringLiteral("status"), QStringLiteral("inactive")},
                                          {QStringLiteral("createdById"), demo_.director}});
        // Taught in every section, without a code.
        demo_.add(collections::Subjects,
                  {{QStringLiteral("subjectName"), QStringLiteral("Physical and Health Education")},
                   {QStringLiteral("status"), QStringLiteral("active")},
                   {QStringLiteral("createdById"), demo_.director}});

        // Four subjects per secondary arm; the demo teacher takes mathematics in every JSS arm.
        int next = 0;
        // Follows the order in which the arms were created, so the rotation of teachers comes out
        // the same for the same lists.
        for (const QJsonObject& arm : demo_.classes) {
            const QString code = str(arm, "code");
            // Stays empty for nursery and primary arms, which match none of the branches; they get
            // no assignments and no entry in demo_.assigned.
            QStringList taught;
            // The Science test has to come before the plain SSS one. The last branch takes
            // whatever senior arms are left, which is the Arts arms, and would give Science arms
            // the arts subjects if it came first.
            if (code.startsWith(QLatin1String("JSS")))
                taught = {QStringLiteral("JMTH"), QStringLiteral("JENG"), QStringLiteral("JBSC"),
                          QStringLiteral("JCMP")};
            else if (code.startsWith(QLatin1String("SSS")) &&
                     str(arm, "subclass") == QLatin1String("Science"))
                taught = {QStringLiteral("SMTH"), QStringLiteral("SENG"), QStringLiteral("PHY"),
                          QStringLiteral("CHM")};
            else if (code.startsWith(QLatin1String("SSS")))
                taught = {QStringLiteral("SMTH"), QStringLiteral("SENG"), QStringLiteral("GOV"),
                          QStringLiteral("LIT")};
            for (const QString& subject : taught) {
                // Only subjects other than JMTH take a turn. Six junior arms use 3 turns each and
                // six senior arms 4, so 18 + 24 = 42. With 18 teachers that is two full rounds and
                // 6 more: the first six teachers get three assignments, the others two. The
                // counter runs on across arms, so JSS 1 Gold takes teachers 0 to 2 and JSS 1
                // Diamond starts at 3.
                const QString teacher = subject == QLatin1String("JMTH")
                                            ? demo_.demoTeacher
                                            : demo_.teachers.at(next++ % demo_.teachers.size());
                // Filed under the same session and term as the form masters. This is the record
                // that links a subject, a class arm and a teacher.
                demo_.add(collections::SubjectClasses,
                          {{QStringLiteral("subjectId"), byCode.value(subject)},
                           {QStringLiteral("classId"), str(arm, "_id")},
                           {QStringLiteral("teacherId"), teacher},
                           {QStringLiteral("sessionId"), demo_.session},
                           {QStringLiteral("termId"), demo_.terms.first()},
                           {QStringLiteral("status"), QStringLiteral("active")}});
                // Holds codes, not record ids, in the order of the `taught` list. The first append
                // for an arm creates its list.
                demo_.assigned[str(arm, "_id")].append(subject);
            }
        }
        // Covers exactly the ten codes used in the `taught` lists. A code added to one of those
        // lists has no name here until it is entered as well.
        demo_.subjectNames = {{QStringLiteral("JMTH"), QStringLiteral("Mathematics")},
                              {QStringLiteral("JENG"), QStringLiteral("English Language")},
                              {QStringLiteral("JBSC"), QStringLiteral("Basic Science")},
                              {QStringLiteral("JCMP"), QStringLiteral("Computer Studies")},
                              {QStringLiteral("SMTH"), QStringLiteral("Mathematics")},
                              {QStringLiteral("SENG"), QStringLiteral("English Language")},
                              {QStringLiteral("PHY"), QStringLiteral("Physics")},
                              {QStringLiteral("CHM"), QStringLiteral("Chemistry")},
                              {QStringLiteral("GOV"), QStringLiteral("Government")},
                              {QStringLiteral("LIT"), QStringLiteral("Literature in English")}};
    }

    // Fills each arm with students whose details are drawn at random from small pools. Names can
    // repeat, so the running registration number is what tells students apart. The arm supplies
    // both the class and the section, which keeps the two consistent.
    void students() {
        const QStringList boys = {
            QStringLiteral("Chukwuemeka"), QStringLiteral("Oluwaseun"), QStringLiteral("Abdullahi"),
            QStringLiteral("Tobenna"),     QStringLiteral("Ifeanyi"),   QStringLiteral("Damilola"),
            QStringLiteral("Kelechi"),     QStringLiteral("Ayodele"),   QStringLiteral("Usman"),
            QStringLiteral("Chidera"),     QStringLiteral("Olamide"),   QStringLiteral("Emmanuel"),
            QStringLiteral("David"),       QStringLiteral("Samuel"),    QStringLiteral("Ikenna"),
            QStringLiteral("Tolulope"),    QStringLiteral("Yakubu"),    QStringLiteral("Daniel")};
        const QStringList girls = {
            QStringLiteral("Chiamaka"), QStringLiteral("Adaobi"),   QStringLiteral("Fatima"),
            QStringLiteral("Temitope"), QStringLiteral("Ngozi"),    QStringLiteral("Oluwakemi"),
            QStringLiteral("Amina"),    QStringLiteral("Ifeoma"),   QStringLiteral("Folake"),
            QStringLiteral("Zainab"),   QStringLiteral("Precious"), QStringLiteral("Esther"),
            QStringLiteral("Blessing"), QStringLiteral("Chinonso"), QStringLiteral("Hadiza"),
            QStringLiteral("Mary"),     QStringLiteral("Yewande"),  QStringLiteral("Nneka")};
        const QStringList surnames = {
            QStringLiteral("Okonkwo"),   QStringLiteral("Adeleke"),   QStringLiteral("Ibrahim"),
            QStringLiteral("Nwachukwu"), QStringLiteral("Balogun"),   QStringLiteral("Eze"),
            QStringLiteral("Abubakar"),  QStringLiteral("Oyelaran"),  QStringLiteral("Okeke"),
            QStringLiteral("Adewale"),   QStringLiteral("Mohammed"),  QStringLiteral("Uchenna"),
            QStringLiteral("Ogunbiyi"),  QStringLiteral("Onyekachi"), QStringLiteral("Bello"),
            QStringLiteral("Ekpo"),      QStringLiteral("Olawale"),   QStringLiteral("Anyanwu"),
            QStringLiteral("Salisu"),    QStringLiteral("Oni"),       QStringLiteral("Chukwu"),
            QStringLiteral("Afolayan"),  QStringLiteral("Effiong"),   QStringLiteral("Idowu")};
        const QStringList streets = {
            QStringLiteral("Allen Avenue"),         QStringLiteral("Obafemi Awolowo Way"),
            QStringLiteral("Adeniyi Jones Avenue"), QStringLiteral("Opebi Road"),
            QStringLiteral("Toyin Street"),         QStringLiteral("Oba Akran Avenue")};
        // Declared outside the loop over arms so that numbering runs on through the school and
        // does not restart in each class.
        int number = 0;
        for (const QJsonObject& arm : demo_.classes) {
            const QString code = str(arm, "code");
            const bool nursery = code.startsWith(QLatin1String("Nursery"));
            const bool primary = code.startsWith(QLatin1String("Primary"));
            // The bounds for the class size grow with the level: 10 and 12 for nursery, 12 and 15
            // for primary, 15 and 18 for secondary.
            const int size = nursery   ? demo_.uniform(10, 12)
                             : primary ? demo_.uniform(12, 15)
                                       : demo_.uniform(15, 18);
            // True for both SSS 3 arms, Science and Arts, so each of them gets graduates.
            const bool finalYear = code == QLatin1String("SSS 3");
            for (int i = 0; i < size; ++i) {
                const bool male = demo_.chance(0.5);
                const QString first = demo_.pick(male ? boys : girls);
                const QString last = demo_.pick(surnames);
                // Drawn from the pool of the same gender as the first name. Otherwise it is empty,
                // and the key is still stored.
                const QString middle = demo_.chance(0.4) ? demo_.pick(male ? boys : girls) : QString();
                QString status = QStringLiteral("active");
                // The first two students of a final-year arm are graduated. This is tested before
                // the random draw, so they cannot turn out inactive instead; anyone else has a
                // small chance of it.
                if (finalYear && i < 2)
                    status = QStringLiteral("graduated");
                else if (demo_.chance(0.04))
                    status = QStringLiteral("inactive");
                ++number;
                // The next of kin shares the student's surname. The phone number is "080" and an
                // eight-digit draw, eleven digits in all: 12345678 gives "08012345678".
                QJsonObject kin{
                    {QStringLiteral("fullName"),
                     (demo_.chance(0.5) ? QStringLiteral("Mr. ") : QStringLiteral("Mrs. ")) + last},
                    {QStringLiteral("phoneNumber"),
                     QStringLiteral("080%1").arg(demo_.uniform(10000000, 99999999))},
                    {QStringLiteral("relationship"),
                     demo_.pick(QList<QString>{QStringLiteral("Father"), QStringLiteral("Mother"),
                                               QStringLiteral("Guardian")})}};
                // The registration number is padded to four digits, so the seventh student is
                // "ZDA/2025/0007". The single enrolment repeats the class and names the active
                // session. It knows only active and inactive, so a graduated student has the
                // status "graduated" but an inactive enrolment.
                QJsonObject doc{
                    {QStringLiteral("firstName"), first},
                    {QStringLiteral("middleName"), middle},
                    {QStringLiteral("lastName"), last},
                    {QStringLiteral("gender"), male ? QStringLiteral("male") : QStringLiteral("female")},
                    {QStringLiteral("registrationNumber"),
                     QStringLiteral("ZDA/2025/%1").arg(number, 4, 10, QLatin1Char('0'))},
                    {QStringLiteral("classId"), str(arm, "_id")},
                    {QStringLiteral("sectionId"), str(arm, "sectionId")},
                    {QStringLiteral("status"), status},
                    {QStringLiteral("nextOfKin"), kin},
                    {QStringLiteral("address"),
                     QStringLiteral("%1 %2").arg(demo_.uniform(1, 120)).arg(demo_.pick(streets))},
                    {QStringLiteral("city"), QStringLiteral("Ikeja")},
                    {QStringLiteral("state"), QStringLiteral("Lagos")},
                    {QStringLiteral("enrollments"),
                     QJsonArray{QJsonObject{{QStringLiteral("classId"), str(arm, "_id")},
                                            {QStringLiteral("sessionId"), demo_.session},
                                            {QStringLiteral("status"), status == QLatin1String("active")
                                                                           ? QStringLiteral("active")
                                                                           : QStringLiteral("inactive")}}}},
                    {QStringLiteral("createdById"), demo_.adminOfficer},
                };
                // Only secondary students may get an email, about three in ten of them. The others
                // have no email key at all, and for nursery and primary the condition fails before
                // a random draw is made.
                if (!nursery && !primary && demo_.chance(0.3))
                    doc.insert(QStringLiteral("email"),
                               first.toLower() + QLatin1Char('.') + last.toLower() +
                                   QStringLiteral("@students.zentrova-academy.test"));
                // The full records are kept, since run() passes demo_ on to the steps for records,
                // attendance, score sheets and fees after this one.
                demo_.students.append(demo_.add(collections::Students, doc));
            }
        }
    }

    // Held by reference, so the Accounts object must outlive the Seeder; seedDemo uses the Seeder
    // as a temporary within one statement.
    Accounts& accounts_;
    // The state the steps share: the database and school to write to, the ids and records made so
    // far, and the random helpers.
    DemoSchool demo_;
    // Hashed once in the constructor and given to each account that addStaff() opens for login.
    QString demoHash_;
    // The last number given out. staff() sets it to 1 for the director, and addStaff() raises it
    // before use, so the first person added is number 2.
    int staffNumber_ = 0;
};

} // namespace

// Safe to call at each start in the sense that a database already marked is left alone. The mark
// belongs to the database, not to a school, so a second call with another schoolId adds nothing
// either.
void seedDemo(Db& db, Accounts& accounts, const QString& schoolId, const QString& demoPassword) {
    if (db.meta(QStringLiteral("seed")) == QLatin1String("demo"))
        return;
    // Opened before the Seeder is built, so the records and the mark are written under one
    // transaction. An exception from any step skips both the mark and the commit.
    Transaction tx(db);
    Seeder(db, accounts, schoolId, demoPassword).run();
    // Set after the last step and before the commit, so that the mark goes in together with the
    // data it stands for.
    db.setMeta(QStringLiteral("seed"), QStringLiteral("demo"));
    tx.commit();
}

} // namespace zentrova::service
