#include "collections.h"
#include "demo_school.h"
#include "records.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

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

void settings(DemoSchool& demo) {
    const std::pair<QString, QString> windows[] = {{date(2025, 9, 8), date(2025, 12, 12)},
                                                   {date(2026, 1, 5), date(2026, 4, 2)},
                                                   {date(2026, 4, 27), date(2026, 7, 24)}};
    for (qsizetype i = 0; i < demo.terms.size(); ++i) {
        const QString open = windows[i].first + QStringLiteral("T08:00:00.000Z");
        const QString close = windows[i].second + QStringLiteral("T17:00:00.000Z");
        demo.add(collections::ExamSettings,
                 {{QStringLiteral("termId"), demo.terms.at(i)},
                  {QStringLiteral("sessionId"), demo.session},
                  {QStringLiteral("ca"), QJsonObject{{QStringLiteral("isOpen"), i == 0},
                                                     {QStringLiteral("openDate"), open},
                                                     {QStringLiteral("closeDate"), close}}},
                  {QStringLiteral("exam"), QJsonObject{{QStringLiteral("isOpen"), false},
                                                       {QStringLiteral("openDate"), open},
                                                       {QStringLiteral("closeDate"), close}}}});
    }
}

void results(DemoSchool& demo) {
    // First-term results of three arms, positions by average.
    int reference = 0;
    for (const QJsonObject& arm : demo.classes) {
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
        for (const QJsonObject& student : demo.students) {
            if (str(student, "classId") != str(arm, "_id") ||
                str(student, "status") != QLatin1String("active"))
                continue;
            Sheet sheet;
            sheet.studentId = str(student, "_id");
            const QStringList taught = demo.assigned.value(str(arm, "_id"));
            for (const QString& code : taught) {
                const int firstCa = demo.uniform(8, 20);
                const int secondCa = demo.uniform(8, 20);
                const int exam = demo.uniform(22, 60);
                const int total = firstCa + secondCa + exam;
                sheet.subjects.append(
                    QJsonObject{{QStringLiteral("subject"), demo.subjectNames.value(code)},
                                {QStringLiteral("firstCA"), firstCa},
                                {QStringLiteral("secondCA"), secondCa},
                                {QStringLiteral("thirdCA"), QJsonValue::Null},
                                {QStringLiteral("exam"), exam},
                                {QStringLiteral("total"), total},
                                {QStringLiteral("grade"), QLatin1String(gradeOf(total).grade)}});
                sheet.total += total;
            }
            sheet.average = taught.isEmpty() ? 0 : std::round(sheet.total / double(taught.size()) * 10) / 10;
            sheets.append(sheet);
        }
        std::stable_sort(sheets.begin(), sheets.end(),
                         [](const Sheet& a, const Sheet& b) { return a.average > b.average; });
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const Sheet& sheet = sheets.at(i);
            const Grade& overall = gradeOf(sheet.average);
            demo.add(collections::Results,
                     {{QStringLiteral("resultReference"),
                       QStringLiteral("ZDA/RES/2025-1/%1").arg(++reference, 4, 10, QLatin1Char('0'))},
                      {QStringLiteral("studentId"), sheet.studentId},
                      {QStringLiteral("classId"), str(arm, "_id")},
                      {QStringLiteral("sessionId"), demo.session},
                      {QStringLiteral("termId"), demo.terms.first()},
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

void finance(DemoSchool& demo) {
    const double amounts[] = {85000, 95000, 120000, 135000};
    QList<QJsonObject> firstTermFees;
    for (qsizetype s = 0; s < demo.sections.size(); ++s) {
        firstTermFees.append(
            demo.add(collections::SchoolFees, {{QStringLiteral("sessionId"), demo.session},
                                               {QStringLiteral("termId"), demo.terms.at(0)},
                                               {QStringLiteral("sectionId"), demo.sections.at(s)},
                                               {QStringLiteral("amount"), amounts[s]},
                                               {QStringLiteral("lateFees"), 5000},
                                               {QStringLiteral("openDate"), midnight(2025, 9, 1)},
                                               {QStringLiteral("closeDate"), midnight(2025, 10, 15)},
                                               {QStringLiteral("status"), QStringLiteral("active")}}));
        demo.add(collections::SchoolFees, {{QStringLiteral("sessionId"), demo.session},
                                           {QStringLiteral("termId"), demo.terms.at(1)},
                                           {QStringLiteral("sectionId"), demo.sections.at(s)},
                                           {QStringLiteral("amount"), amounts[s]},
                                           {QStringLiteral("lateFees"), 5000},
                                           {QStringLiteral("openDate"), midnight(2026, 1, 5)},
                                           {QStringLiteral("closeDate"), midnight(2026, 2, 13)},
                                           {QStringLiteral("status"), QStringLiteral("inactive")}});
    }
    int paid = 0;
    for (const QJsonObject& student : demo.students) {
        if (str(student, "status") != QLatin1String("active") || !demo.chance(0.2))
            continue;
        const qsizetype section = demo.sections.indexOf(str(student, "sectionId"));
        const QJsonObject& fees = firstTermFees.at(section);
        const int roll = demo.uniform(1, 100);
        const QString status = roll <= 85   ? QStringLiteral("successful")
                               : roll <= 95 ? QStringLiteral("pending")
                                            : QStringLiteral("cancelled");
        const bool online = demo.chance(0.6);
        ++paid;
        QJsonObject payment{
            {QStringLiteral("reference"), QStringLiteral("ZDA-%1-%2")
                                              .arg(online ? QStringLiteral("PSK") : QStringLiteral("BNK"))
                                              .arg(100000 + paid * 37)},
            {QStringLiteral("studentId"), str(student, "_id")},
            {QStringLiteral("schoolFeesId"), str(fees, "_id")},
            {QStringLiteral("amount"), fees.value(QLatin1String("amount"))},
            {QStringLiteral("status"), status},
            {QStringLiteral("method"), online ? QStringLiteral("paystack") : QStringLiteral("bank-transfer")},
            {QStringLiteral("source"), online ? QStringLiteral("online") : QStringLiteral("offline")},
            {QStringLiteral("createdAt"),
             QDate(2025, 9, 1).addDays(demo.uniform(0, 40)).toString(Qt::ISODate) +
                 QStringLiteral("T10:%1:00.000Z").arg(demo.uniform(10, 59))}};
        if (!online) {
            payment.insert(QStringLiteral("tellerReference"),
                           QStringLiteral("TLR%1").arg(demo.uniform(100000, 999999)));
            payment.insert(QStringLiteral("recordedById"), demo.financeOfficer);
        }
        demo.add(collections::Payments, payment);
    }

    struct ExpenseSpec {
        const char* reason;
        double amount;
        int section;
        const char* status;
        const char* note;
    };
    const ExpenseSpec expenses[] = {
        {"Purchase of laboratory reagents", 185000, 3, "approved", "Approved for the first-term practicals."},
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
                        {QStringLiteral("sessionId"), demo.session},
                        {QStringLiteral("termId"), demo.terms.first()},
                        {QStringLiteral("sectionId"), demo.sections.at(spec.section)},
                        {QStringLiteral("status"), QLatin1String(spec.status)},
                        {QStringLiteral("createdById"), demo.financeOfficer}};
        if (*spec.note)
            doc.insert(QStringLiteral("note"), QLatin1String(spec.note));
        if (QLatin1String(spec.status) == QLatin1String("approved"))
            doc.insert(QStringLiteral("approvedById"), demo.director);
        if (QLatin1String(spec.status) == QLatin1String("rejected"))
            doc.insert(QStringLiteral("rejectedById"), demo.director);
        demo.add(collections::Expenses, doc);
    }
}

void administration(DemoSchool& demo) {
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
        demo.add(collections::Inventory, {{QStringLiteral("itemName"), QLatin1String(spec.name)},
                                          {QStringLiteral("category"), QLatin1String(spec.category)},
                                          {QStringLiteral("quantity"), spec.quantity},
                                          {QStringLiteral("minThreshold"), spec.threshold},
                                          {QStringLiteral("unit"), QLatin1String(spec.unit)},
                                          {QStringLiteral("unitCost"), spec.cost},
                                          {QStringLiteral("location"), QLatin1String(spec.location)},
                                          {QStringLiteral("supplier"), QLatin1String(spec.supplier)},
                                          {QStringLiteral("status"), status},
                                          {QStringLiteral("movements"), movements},
                                          {QStringLiteral("createdById"), demo.adminOfficer}});
    }

    struct EventSpec {
        const char* title;
        const char* description;
        const char* category;
        QString start;
        QString end;
    };
    const EventSpec events[] = {
        {"First term resumes", "Students resume for the 2025/2026 session.", "event", date(2025, 9, 8), {}},
        {"Independence Day", "Public holiday.", "holiday", date(2025, 10, 1), {}},
        {"Mid-term break", "No classes.", "holiday", date(2025, 10, 23), date(2025, 10, 24)},
        {"PTA general meeting", "All parents and guardians are invited.", "meeting", date(2025, 11, 8), {}},
        {"Inter-house sports", "Annual sports competition.", "event", date(2025, 11, 20), {}},
        {"First term examinations", "Written examinations for all classes.", "exam", date(2025, 12, 1),
         date(2025, 12, 10)},
        {"Christmas break", "School closes for the holidays.", "holiday", date(2025, 12, 13),
         date(2026, 1, 4)},
    };
    for (const EventSpec& spec : events) {
        demo.add(collections::Calendar,
                 {{QStringLiteral("title"), QLatin1String(spec.title)},
                  {QStringLiteral("description"), QLatin1String(spec.description)},
                  {QStringLiteral("category"), QLatin1String(spec.category)},
                  {QStringLiteral("startDate"), spec.start},
                  {QStringLiteral("endDate"),
                   spec.end.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(spec.end)},
                  {QStringLiteral("createdById"), demo.adminOfficer}});
    }
}

} // namespace

void seedDemoRecords(DemoSchool& demo) {
    settings(demo);
    results(demo);
    finance(demo);
    administration(demo);
}

} // namespace zentrova::service
