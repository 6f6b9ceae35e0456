#include "seed_demo.h"

#include "accounts.h"
#include "collections.h"
#include "db.h"
#include "records.h"
#include "secrets.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

namespace zentrova::service {

namespace {

QString str(const QJsonObject& doc, const char* key) {
    return doc.value(QLatin1String(key)).toString();
}

QString midnight(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z");
}

QString date(int year, int month, int day) {
    return QDate(year, month, day).toString(Qt::ISODate);
}

struct Grade {
    double minScore;
    const char* grade;
    const char* remark;
};
const Grade kStandardScale[] = {{70, "A", "Excellent"}, {60, "B", "Very Good"}, {50, "C", "Good"},
                                {45, "D", "Pass"},      {40, "E", "Fair"},      {0, "F", "Fail"}};

const Grade& gradeOf(double score) {
    for (const Grade& grade : kStandardScale) {
        if (score >= grade.minScore)
            return grade;
    }
    return kStandardScale[std::size(kStandardScale) - 1];
}

class Seeder {
public:
    Seeder(Db& db, Accounts& accounts, const QString& schoolId, const QString& demoPassword)
        : db_(db)
        , accounts_(accounts)
        , school_(schoolId)
        , rng_(20250908) {
        // One Argon2id derivation for all demo accounts: they share the demo password.
        demoHash_ = hashPassword(demoPassword);
        if (demoHash_.isEmpty())
            throw DbError("password hashing failed");
    }

    void run() {
        director_ = findDirector();
        academicStructure();
        staff();
        formMasters();
        curriculum();
        students();
        settings();
        results();
        finance();
        administration();
    }

private:
    QJsonObject add(const QString& collection, QJsonObject doc) {
        return db_.insert(collection, school_, doc);
    }
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T> const T& pick(const QList<T>& list) {
        return list.at(uniform(0, int(list.size()) - 1));
    }

    QString findDirector() {
        for (const QJsonObject& member : db_.all(collections::Staff, school_)) {
            if (str(member, "staffType") == QLatin1String("director"))
                return str(member, "_id");
        }
        return {};
    }

    void academicStructure() {
        add(collections::Sessions, {{QStringLiteral("session"), QStringLiteral("2024/2025")},
                                    {QStringLiteral("openDate"), midnight(2024, 9, 9)},
                                    {QStringLiteral("closeDate"), midnight(2025, 7, 25)},
                                    {QStringLiteral("status"), QStringLiteral("inactive")},
                                    {QStringLiteral("createdById"), director_}});
        session_ = str(add(collections::Sessions, {{QStringLiteral("session"), QStringLiteral("2025/2026")},
                                                   {QStringLiteral("openDate"), midnight(2025, 9, 8)},
                                                   {QStringLiteral("closeDate"), midnight(2026, 7, 24)},
                                                   {QStringLiteral("status"), QStringLiteral("active")},
                                                   {QStringLiteral("createdById"), director_}}),
                       "_id");
        struct TermSpec {
            const char* term;
            QString open;
            QString close;
            const char* status;
        };
        const TermSpec terms[] = {{"1st", date(2025, 9, 8), date(2025, 12, 12), "active"},
                                  {"2nd", date(2026, 1, 5), date(2026, 4, 2), "inactive"},
                                  {"3rd", date(2026, 4, 27), date(2026, 7, 24), "inactive"}};
        for (const TermSpec& spec : terms) {
            terms_.append(
                str(add(collections::Terms, {{QStringLiteral("term"), QLatin1String(spec.term)},
                                             {QStringLiteral("session"), QStringLiteral("2025/2026")},
                                             {QStringLiteral("sessionId"), session_},
                                             {QStringLiteral("openDate"), spec.open},
                                             {QStringLiteral("closeDate"), spec.close},
                                             {QStringLiteral("status"), QLatin1String(spec.status)},
                                             {QStringLiteral("createdById"), director_}}),
                    "_id"));
        }
        struct SectionSpec {
            const char* name;
            QStringList codes;
            QStringList arms;
        };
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
                str(add(collections::Sections, {{QStringLiteral("name"), QLatin1String(spec.name)},
                                                {QStringLiteral("status"), QStringLiteral("active")},
                                                {QStringLiteral("createdById"), director_}}),
                    "_id");
            sections_.append(sectionId);
            for (const QString& code : spec.codes) {
                const QStringList arms = spec.arms.isEmpty() ? QStringList{QString()} : spec.arms;
                for (const QString& arm : arms) {
                    QJsonObject doc{{QStringLiteral("code"), code},
                                    {QStringLiteral("sectionId"), sectionId},
                                    {QStringLiteral("status"), QStringLiteral("active")},
                                    {QStringLiteral("createdById"), director_}};
                    if (!arm.isEmpty())
                        doc.insert(QStringLiteral("subclass"), arm);
                    classes_.append(add(collections::Classes, doc));
                }
            }
        }
    }

    QString addStaff(const QString& first, const QString& surname, const QString& gender, const QString& role,
                     const QString& email, bool login, bool mustChange = false,
                     const QString& status = QStringLiteral("active")) {
        const int number = ++staffNumber_;
        const QJsonObject doc = add(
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
             {QStringLiteral("schoolId"), school_}});
        const QString id = str(doc, "_id");
        accounts_.setPasswordHash(id, school_, email, login ? demoHash_ : QString(), login);
        return id;
    }

    void staff() {
        staffNumber_ = 1; // the director, made with the school, is ZDA/STF/001
        const QString domain = QStringLiteral("@zentrova-academy.test");
        principal_ = addStaff(QStringLiteral("Babatunde"), QStringLiteral("Adeyemi"), QStringLiteral("Male"),
                              QStringLiteral("principal"), QStringLiteral("principal") + domain, true);
        adminOfficer_ = addStaff(QStringLiteral("Ngozi"), QStringLiteral("Eze"), QStringLiteral("Female"),
                                 QStringLiteral("admin-officer"), QStringLiteral("admin") + domain, true);
        addStaff(QStringLiteral("Ibrahim"), QStringLiteral("Musa"), QStringLiteral("Male"),
                 QStringLiteral("exam-officer"), QStringLiteral("exams") + domain, true);
        financeOfficer_ =
            addStaff(QStringLiteral("Funmilayo"), QStringLiteral("Bakare"), QStringLiteral("Female"),
                     QStringLiteral("finance-officer"), QStringLiteral("bursar") + domain, true);
        demoTeacher_ = addStaff(QStringLiteral("Chinedu"), QStringLiteral("Obi"), QStringLiteral("Male"),
                                QStringLiteral("teacher"), QStringLiteral("teacher") + domain, true);
        addStaff(QStringLiteral("Amaka"), QStringLiteral("Nwosu"), QStringLiteral("Female"),
                 QStringLiteral("teacher"), QStringLiteral("new.teacher") + domain, true, true);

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
        const QStringList female = {
            QStringLiteral("Grace"),  QStringLiteral("Halima"),   QStringLiteral("Kemi"),
            QStringLiteral("Zainab"), QStringLiteral("Blessing"), QStringLiteral("Chioma"),
            QStringLiteral("Aisha"),  QStringLiteral("Hauwa"),    QStringLiteral("Esther")};
        for (const auto& [first, surname] : teachers) {
            const QString gender = female.contains(first) ? QStringLiteral("Female") : QStringLiteral("Male");
            teachers_.append(addStaff(first, surname, gender, QStringLiteral("teacher"),
                                      first.toLower() + QLatin1Char('.') + surname.toLower() + domain,
                                      false));
        }
        addStaff(QStringLiteral("Samuel"), QStringLiteral("Adeniran"), QStringLiteral("Male"),
                 QStringLiteral("teacher"), QStringLiteral("samuel.adeniran") + domain, false, false,
                 QStringLiteral("inactive"));
        addStaff(QStringLiteral("Sunday"), QStringLiteral("Etim"), QStringLiteral("Male"),
                 QStringLiteral("non-academic"), QStringLiteral("sunday.etim") + domain, false);
        librarian_ = addStaff(QStringLiteral("Rita"), QStringLiteral("Okoro"), QStringLiteral("Female"),
                              QStringLiteral("librarian"), QStringLiteral("library") + domain, false);
        addStaff(QStringLiteral("Joy"), QStringLiteral("Ibe"), QStringLiteral("Female"),
                 QStringLiteral("counselor"), QStringLiteral("counselor") + domain, false);
    }

    void formMasters() {
        // The demo teacher is form master of JSS 1 Gold only; the other arms go round the other teachers.
        int next = 0;
        for (const QJsonObject& arm : classes_) {
            const bool jss1Gold =
                str(arm, "code") == QLatin1String("JSS 1") && str(arm, "subclass") == QLatin1String("Gold");
            const QString teacher = jss1Gold ? demoTeacher_ : teachers_.at(next++ % teachers_.size());
            add(collections::FormMasters, {{QStringLiteral("classId"), str(arm, "_id")},
                                           {QStringLiteral("teacherId"), teacher},
                                           {QStringLiteral("sessionId"), session_},
                                           {QStringLiteral("termId"), terms_.first()},
                                           {QStringLiteral("isCurrent"), true},
                                           {QStringLiteral("createdById"), director_}});
        }
    }

    void curriculum() {
        struct SubjectSpec {
            int section;
            const char* name;
            const char* code;
        };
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
        QHash<QString, QString> byCode;
        for (const SubjectSpec& spec : subjects) {
            byCode.insert(
                QLatin1String(spec.code),
                str(add(collections::Subjects, {{QStringLiteral("subjectName"), QLatin1String(spec.name)},
                                                {QStringLiteral("subjectCode"), QLatin1String(spec.code)},
                                                {QStringLiteral("sectionId"), sections_.at(spec.section)},
                                                {QStringLiteral("status"), QStringLiteral("active")},
                                                {QStringLiteral("createdById"), director_}}),
                    "_id"));
        }
        add(collections::Subjects, {{QStringLiteral("subjectName"), QStringLiteral("French")},
                                    {QStringLiteral("subjectCode"), QStringLiteral("JFRN")},
                                    {QStringLiteral("sectionId"), sections_.at(2)},
                                    {QStringLiteral("status"), QStringLiteral("inactive")},
                                    {QStringLiteral("createdById"), director_}});

        // Four subjects per secondary arm; the demo teacher takes mathematics in every JSS arm.
        int next = 0;
        for (const QJsonObject& arm : classes_) {
            const QString code = str(arm, "code");
            QStringList taught;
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
                const QString teacher =
                    subject == QLatin1String("JMTH") ? demoTeacher_ : teachers_.at(next++ % teachers_.size());
                add(collections::SubjectClasses, {{QStringLiteral("subjectId"), byCode.value(subject)},
                                                  {QStringLiteral("classId"), str(arm, "_id")},
                                                  {QStringLiteral("teacherId"), teacher},
                                                  {QStringLiteral("sessionId"), session_},
                                                  {QStringLiteral("termId"), terms_.first()},
                                                  {QStringLiteral("status"), QStringLiteral("active")}});
                assigned_[str(arm, "_id")].append(subject);
            }
        }
        subjectNames_ = {{QStringLiteral("JMTH"), QStringLiteral("Mathematics")},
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
        int number = 0;
        for (const QJsonObject& arm : classes_) {
            const QString code = str(arm, "code");
            const bool nursery = code.startsWith(QLatin1String("Nursery"));
            const bool primary = code.startsWith(QLatin1String("Primary"));
            const int size = nursery ? uniform(10, 12) : primary ? uniform(12, 15) : uniform(15, 18);
            const bool finalYear = code == QLatin1String("SSS 3");
            for (int i = 0; i < size; ++i) {
                const bool male = chance(0.5);
                const QString first = pick(male ? boys : girls);
                const QString last = pick(surnames);
                const QString middle = chance(0.4) ? pick(male ? boys : girls) : QString();
                QString status = QStringLiteral("active");
                if (finalYear && i < 2)
                    status = QStringLiteral("graduated");
                else if (chance(0.04))
                    status = QStringLiteral("inactive");
                ++number;
                QJsonObject kin{
                    {QStringLiteral("fullName"),
                     (chance(0.5) ? QStringLiteral("Mr. ") : QStringLiteral("Mrs. ")) + last},
                    {QStringLiteral("phoneNumber"), QStringLiteral("080%1").arg(uniform(10000000, 99999999))},
                    {QStringLiteral("relationship"),
                     pick(QList<QString>{QStringLiteral("Father"), QStringLiteral("Mother"),
                                         QStringLiteral("Guardian")})}};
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
                     QStringLiteral("%1 %2").arg(uniform(1, 120)).arg(pick(streets))},
                    {QStringLiteral("city"), QStringLiteral("Ikeja")},
                    {QStringLiteral("state"), QStringLiteral("Lagos")},
                    {QStringLiteral("enrollments"),
                     QJsonArray{QJsonObject{{QStringLiteral("classId"), str(arm, "_id")},
                                            {QStringLiteral("sessionId"), session_},
                                            {QStringLiteral("status"), status == QLatin1String("active")
                                                                           ? QStringLiteral("active")
                                                                           : QStringLiteral("inactive")}}}},
                    {QStringLiteral("createdById"), adminOfficer_},
                };
                if (!nursery && !primary && chance(0.3))
                    doc.insert(QStringLiteral("email"),
                               first.toLower() + QLatin1Char('.') + last.toLower() +
                                   QStringLiteral("@students.zentrova-academy.test"));
                students_.append(add(collections::Students, doc));
            }
        }
    }

    void settings() {
        const std::pair<QString, QString> windows[] = {{date(2025, 9, 8), date(2025, 12, 12)},
                                                       {date(2026, 1, 5), date(2026, 4, 2)},
                                                       {date(2026, 4, 27), date(2026, 7, 24)}};
        for (qsizetype i = 0; i < terms_.size(); ++i) {
            const QString open = windows[i].first + QStringLiteral("T08:00:00.000Z");
            const QString close = windows[i].second + QStringLiteral("T17:00:00.000Z");
            add(collections::ExamSettings,
                {{QStringLiteral("termId"), terms_.at(i)},
                 {QStringLiteral("sessionId"), session_},
                 {QStringLiteral("ca"), QJsonObject{{QStringLiteral("isOpen"), i == 0},
                                                    {QStringLiteral("openDate"), open},
                                                    {QStringLiteral("closeDate"), close}}},
                 {QStringLiteral("exam"), QJsonObject{{QStringLiteral("isOpen"), false},
                                                      {QStringLiteral("openDate"), open},
                                                      {QStringLiteral("closeDate"), close}}}});
        }
    }

    void results() {
        // First-term results of three arms, positions by average.
        int reference = 0;
        for (const QJsonObject& arm : classes_) {
            const QString label = classLabel(arm);
            if (label != QLatin1String("JSS 1 Gold") && label != QLatin1String("JSS 1 Diamond") &&
                label != QLatin1String("SSS 1 Science"))
                continue;
            struct Sheet {
                QString studentId;
                QJsonArray subjects;
                double total = 0;
                double average = 0;
            };
            QList<Sheet> sheets;
            for (const QJsonObject& student : students_) {
                if (str(student, "classId") != str(arm, "_id") ||
                    str(student, "status") != QLatin1String("active"))
                    continue;
                Sheet sheet;
                sheet.studentId = str(student, "_id");
                const QStringList taught = assigned_.value(str(arm, "_id"));
                for (const QString& code : taught) {
                    const int firstCa = uniform(8, 20);
                    const int secondCa = uniform(8, 20);
                    const int exam = uniform(22, 60);
                    const int total = firstCa + secondCa + exam;
                    sheet.subjects.append(
                        QJsonObject{{QStringLiteral("subject"), subjectNames_.value(code)},
                                    {QStringLiteral("firstCA"), firstCa},
                                    {QStringLiteral("secondCA"), secondCa},
                                    {QStringLiteral("thirdCA"), QJsonValue::Null},
                                    {QStringLiteral("exam"), exam},
                                    {QStringLiteral("total"), total},
                                    {QStringLiteral("grade"), QLatin1String(gradeOf(total).grade)}});
                    sheet.total += total;
                }
                sheet.average =
                    taught.isEmpty() ? 0 : std::round(sheet.total / double(taught.size()) * 10) / 10;
                sheets.append(sheet);
            }
            std::stable_sort(sheets.begin(), sheets.end(),
                             [](const Sheet& a, const Sheet& b) { return a.average > b.average; });
            for (qsizetype i = 0; i < sheets.size(); ++i) {
                const Sheet& sheet = sheets.at(i);
                const Grade& overall = gradeOf(sheet.average);
                add(collections::Results,
                    {{QStringLiteral("resultReference"),
                      QStringLiteral("ZDA/RES/2025-1/%1").arg(++reference, 4, 10, QLatin1Char('0'))},
                     {QStringLiteral("studentId"), sheet.studentId},
                     {QStringLiteral("classId"), str(arm, "_id")},
                     {QStringLiteral("sessionId"), session_},
                     {QStringLiteral("termId"), terms_.first()},
                     {QStringLiteral("academicInfo"),
                      QJsonObject{{QStringLiteral("average"), sheet.average},
                                  {QStringLiteral("totalMarks"), sheet.total},
                                  {QStringLiteral("position"), int(i + 1)},
                                  {QStringLiteral("rankingMethod"), QStringLiteral("position")}}},
                     {QStringLiteral("subjects"), sheet.subjects},
                     {QStringLiteral("teacherFeedback"),
                      QStringLiteral("%1 work this term. Keep it up.").arg(QLatin1String(overall.remark))},
                     {QStringLiteral("headTeacherComment"), sheet.average >= 50
                                                                ? QStringLiteral("Promising performance.")
                                                                : QStringLiteral("Needs to work harder.")}});
            }
        }
    }

    void finance() {
        const double amounts[] = {85000, 95000, 120000, 135000};
        QList<QJsonObject> firstTermFees;
        for (qsizetype s = 0; s < sections_.size(); ++s) {
            firstTermFees.append(
                add(collections::SchoolFees, {{QStringLiteral("sessionId"), session_},
                                              {QStringLiteral("termId"), terms_.at(0)},
                                              {QStringLiteral("sectionId"), sections_.at(s)},
                                              {QStringLiteral("amount"), amounts[s]},
                                              {QStringLiteral("lateFees"), 5000},
                                              {QStringLiteral("openDate"), midnight(2025, 9, 1)},
                                              {QStringLiteral("closeDate"), midnight(2025, 10, 15)},
                                              {QStringLiteral("status"), QStringLiteral("active")}}));
            add(collections::SchoolFees, {{QStringLiteral("sessionId"), session_},
                                          {QStringLiteral("termId"), terms_.at(1)},
                                          {QStringLiteral("sectionId"), sections_.at(s)},
                                          {QStringLiteral("amount"), amounts[s]},
                                          {QStringLiteral("lateFees"), 5000},
                                          {QStringLiteral("openDate"), midnight(2026, 1, 5)},
                                          {QStringLiteral("closeDate"), midnight(2026, 2, 13)},
                                          {QStringLiteral("status"), QStringLiteral("inactive")}});
        }
        int paid = 0;
        for (const QJsonObject& student : students_) {
            if (str(student, "status") != QLatin1String("active") || !chance(0.2))
                continue;
            const qsizetype section = sections_.indexOf(str(student, "sectionId"));
            const QJsonObject& fees = firstTermFees.at(section);
            const int roll = uniform(1, 100);
            const QString status = roll <= 85   ? QStringLiteral("successful")
                                   : roll <= 95 ? QStringLiteral("pending")
                                                : QStringLiteral("cancelled");
            const bool online = chance(0.6);
            ++paid;
            QJsonObject payment{
                {QStringLiteral("reference"), QStringLiteral("ZDA-%1-%2")
                                                  .arg(online ? QStringLiteral("PSK") : QStringLiteral("BNK"))
                                                  .arg(100000 + paid * 37)},
                {QStringLiteral("studentId"), str(student, "_id")},
                {QStringLiteral("schoolFeesId"), str(fees, "_id")},
                {QStringLiteral("amount"), fees.value(QLatin1String("amount"))},
                {QStringLiteral("status"), status},
                {QStringLiteral("method"),
                 online ? QStringLiteral("paystack") : QStringLiteral("bank-transfer")},
                {QStringLiteral("source"), online ? QStringLiteral("online") : QStringLiteral("offline")},
                {QStringLiteral("createdAt"),
                 QDate(2025, 9, 1).addDays(uniform(0, 40)).toString(Qt::ISODate) +
                     QStringLiteral("T10:%1:00.000Z").arg(uniform(10, 59))}};
            if (!online) {
                payment.insert(QStringLiteral("tellerReference"),
                               QStringLiteral("TLR%1").arg(uniform(100000, 999999)));
                payment.insert(QStringLiteral("recordedById"), financeOfficer_);
            }
            add(collections::Payments, payment);
        }

        struct ExpenseSpec {
            const char* reason;
            double amount;
            int section;
            const char* status;
            const char* note;
        };
        const ExpenseSpec expenses[] = {
            {"Purchase of laboratory reagents", 185000, 3, "approved",
             "Approved for the first-term practicals."},
            {"Repair of the school bus", 240000, 1, "pending", ""},
            {"Printing of examination papers", 96500, 2, "approved", ""},
            {"Diesel for the generator", 150000, 1, "approved", ""},
            {"Sports day equipment", 78000, 2, "pending", ""},
            {"Staff training workshop", 120000, 3, "rejected", "Move to the second term budget."},
            {"Classroom furniture repairs", 64500, 0, "pending", ""},
            {"Library books", 210000, 2, "approved", "Approved."},
        };
        for (const ExpenseSpec& spec : expenses) {
            QJsonObject doc{{QStringLiteral("reason"), QLatin1String(spec.reason)},
                            {QStringLiteral("amountSpent"), spec.amount},
                            {QStringLiteral("sessionId"), session_},
                            {QStringLiteral("termId"), terms_.first()},
                            {QStringLiteral("sectionId"), sections_.at(spec.section)},
                            {QStringLiteral("status"), QLatin1String(spec.status)},
                            {QStringLiteral("createdById"), financeOfficer_}};
            if (*spec.note)
                doc.insert(QStringLiteral("note"), QLatin1String(spec.note));
            if (QLatin1String(spec.status) == QLatin1String("approved"))
                doc.insert(QStringLiteral("approvedById"), director_);
            if (QLatin1String(spec.status) == QLatin1String("rejected"))
                doc.insert(QStringLiteral("rejectedById"), director_);
            add(collections::Expenses, doc);
        }
    }

    void administration() {
        struct ItemSpec {
            const char* name;
            const char* category;
            double quantity;
            double threshold;
            const char* unit;
            double cost;
            const char* location;
            const char* supplier;
        };
        const ItemSpec items[] = {
            {"JSS 1 Mathematics textbooks", "Textbooks", 120, 20, "copies", 3500, "Library store",
             "Learn Africa"},
            {"School uniforms (medium)", "Uniforms & Apparel", 45, 50, "sets", 9500, "Bursary store",
             "Ikeja Tailors"},
            {"Student desks", "Classroom Furniture", 300, 20, "units", 28000, "Block B", "Oak Furniture Ltd"},
            {"Microscopes", "Laboratory & Science", 12, 5, "units", 85000, "Science laboratory",
             "LabTech Nigeria"},
            {"Desktop computers", "IT & Electronics", 25, 5, "units", 320000, "ICT room", "Slot Systems"},
            {"Footballs", "Sports Equipment", 0, 5, "units", 12000, "Sports store", "Sports World"},
            {"A4 paper", "Office & Stationery", 60, 30, "reams", 4500, "Admin office", "Paper House"},
            {"Generator service kits", "Facility & Maintenance", 4, 2, "kits", 15000, "Maintenance shed",
             "PowerGen"},
        };
        for (const ItemSpec& spec : items) {
            const QString status = spec.quantity <= 0                ? QStringLiteral("out_of_stock")
                                   : spec.quantity <= spec.threshold ? QStringLiteral("low_stock")
                                                                     : QStringLiteral("in_stock");
            QJsonArray movements{QJsonObject{{QStringLiteral("date"), date(2025, 9, 1)},
                                             {QStringLiteral("type"), QStringLiteral("restock")},
                                             {QStringLiteral("quantity"), spec.quantity + 10},
                                             {QStringLiteral("note"), QStringLiteral("Opening stock")}},
                                 QJsonObject{{QStringLiteral("date"), date(2025, 9, 15)},
                                             {QStringLiteral("type"), QStringLiteral("issue")},
                                             {QStringLiteral("quantity"), 10},
                                             {QStringLiteral("issuedTo"), QStringLiteral("Form masters")},
                                             {QStringLiteral("note"), QString()}}};
            add(collections::Inventory, {{QStringLiteral("itemName"), QLatin1String(spec.name)},
                                         {QStringLiteral("category"), QLatin1String(spec.category)},
                                         {QStringLiteral("quantity"), spec.quantity},
                                         {QStringLiteral("minThreshold"), spec.threshold},
                                         {QStringLiteral("unit"), QLatin1String(spec.unit)},
                                         {QStringLiteral("unitCost"), spec.cost},
                                         {QStringLiteral("location"), QLatin1String(spec.location)},
                                         {QStringLiteral("supplier"), QLatin1String(spec.supplier)},
                                         {QStringLiteral("status"), status},
                                         {QStringLiteral("movements"), movements},
                                         {QStringLiteral("createdById"), adminOfficer_}});
        }

        struct EventSpec {
            const char* title;
            const char* description;
            const char* category;
            QString start;
            QString end;
        };
        const EventSpec events[] = {
            {"First term resumes",
             "Students resume for the 2025/2026 session.",
             "event",
             date(2025, 9, 8),
             {}},
            {"Independence Day", "Public holiday.", "holiday", date(2025, 10, 1), {}},
            {"Mid-term break", "No classes.", "holiday", date(2025, 10, 23), date(2025, 10, 24)},
            {"PTA general meeting",
             "All parents and guardians are invited.",
             "meeting",
             date(2025, 11, 8),
             {}},
            {"Inter-house sports", "Annual sports competition.", "event", date(2025, 11, 20), {}},
            {"First term examinations", "Written examinations for all classes.", "exam", date(2025, 12, 1),
             date(2025, 12, 10)},
            {"Christmas break", "School closes for the holidays.", "holiday", date(2025, 12, 13),
             date(2026, 1, 4)},
        };
        for (const EventSpec& spec : events) {
            add(collections::Calendar,
                {{QStringLiteral("title"), QLatin1String(spec.title)},
                 {QStringLiteral("description"), QLatin1String(spec.description)},
                 {QStringLiteral("category"), QLatin1String(spec.category)},
                 {QStringLiteral("startDate"), spec.start},
                 {QStringLiteral("endDate"),
                  spec.end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(spec.end)},
                 {QStringLiteral("createdById"), adminOfficer_}});
        }

        QString jss1Gold;
        for (const QJsonObject& arm : classes_) {
            if (classLabel(arm) == QLatin1String("JSS 1 Gold"))
                jss1Gold = str(arm, "_id");
        }
        struct NoticeSpec {
            const char* header;
            const char* message;
            const char* type;
            const char* from;
            QString targetClass;
            QString createdAt;
        };
        const NoticeSpec notices[] = {
            {"Welcome to the 2025/2026 session",
             "We welcome all students and staff back to school.",
             "school-to-both",
             "Adaeze Okafor",
             {},
             midnight(2025, 9, 8)},
            {"Staff meeting on Friday",
             "All staff meet in the hall at 2 pm.",
             "school-to-teachers",
             "Babatunde Adeyemi",
             {},
             midnight(2025, 9, 10)},
            {"Examination timetable released",
             "The first term examination timetable is on the notice board.",
             "school-to-students",
             "Ibrahim Musa",
             {},
             midnight(2025, 11, 17)},
            {"Mathematics assignment", "Complete exercise 4.2 before Monday.", "teacher-to-students",
             "Chinedu Obi", jss1Gold, midnight(2025, 10, 2)},
            {"Scheduled maintenance",
             "The platform will be briefly unavailable on Sunday night.",
             "admin-to-schools",
             "Zentrova Support",
             {},
             midnight(2025, 10, 5)},
        };
        for (const NoticeSpec& spec : notices) {
            QJsonObject doc{{QStringLiteral("header"), QLatin1String(spec.header)},
                            {QStringLiteral("message"), QLatin1String(spec.message)},
                            {QStringLiteral("notificationType"), QLatin1String(spec.type)},
                            {QStringLiteral("from"), QLatin1String(spec.from)},
                            {QStringLiteral("status"), QStringLiteral("active")},
                            {QStringLiteral("createdAt"), spec.createdAt}};
            if (!spec.targetClass.isEmpty())
                doc.insert(QStringLiteral("targetClassId"), spec.targetClass);
            add(collections::Notifications, doc);
        }

        add(collections::Complaints,
            {{QStringLiteral("subject"), QStringLiteral("Broken projector in JSS 2 Gold")},
             {QStringLiteral("message"), QStringLiteral("The projector has not worked since Monday.")},
             {QStringLiteral("complainType"), QStringLiteral("staff-to-school")},
             {QStringLiteral("status"), QStringLiteral("pending")},
             {QStringLiteral("senderId"), demoTeacher_},
             {QStringLiteral("createdAt"), midnight(2025, 10, 6)},
             {QStringLiteral("replies"), QJsonArray()}});
        add(collections::Complaints,
            {{QStringLiteral("subject"), QStringLiteral("Report sheet printing")},
             {QStringLiteral("message"), QStringLiteral("Report sheets print the logo too small.")},
             {QStringLiteral("complainType"), QStringLiteral("school-to-admin")},
             {QStringLiteral("status"), QStringLiteral("resolved")},
             {QStringLiteral("senderId"), director_},
             {QStringLiteral("createdAt"), midnight(2025, 9, 20)},
             {QStringLiteral("replies"),
              QJsonArray{QJsonObject{
                  {QStringLiteral("message"), QStringLiteral("Fixed in the latest update. Thank you.")},
                  {QStringLiteral("createdAt"), midnight(2025, 9, 22)},
                  {QStringLiteral("senderModel"), QStringLiteral("Admin")}}}}});
        add(collections::Complaints,
            {{QStringLiteral("subject"), QStringLiteral("Staff room air conditioning")},
             {QStringLiteral("message"), QStringLiteral("The air conditioner in the staff room leaks.")},
             {QStringLiteral("complainType"), QStringLiteral("staff-to-school")},
             {QStringLiteral("status"), QStringLiteral("pending")},
             {QStringLiteral("senderId"), librarian_},
             {QStringLiteral("createdAt"), midnight(2025, 10, 14)},
             {QStringLiteral("replies"), QJsonArray()}});
    }

    Db& db_;
    Accounts& accounts_;
    QString school_;
    std::mt19937 rng_;
    QString demoHash_;
    QString director_, principal_, adminOfficer_, financeOfficer_, demoTeacher_, librarian_;
    QString session_;
    QStringList terms_, sections_, teachers_;
    QList<QJsonObject> classes_, students_;
    QHash<QString, QStringList> assigned_; // class id -> subject codes taught there
    QHash<QString, QString> subjectNames_;
    int staffNumber_ = 0;
};

} // namespace

void seedDemo(Db& db, Accounts& accounts, const QString& schoolId, const QString& demoPassword) {
    if (db.meta(QStringLiteral("seed")) == QLatin1String("demo"))
        return;
    Transaction tx(db);
    Seeder(db, accounts, schoolId, demoPassword).run();
    db.setMeta(QStringLiteral("seed"), QStringLiteral("demo"));
    tx.commit();
}

} // namespace zentrova::service
