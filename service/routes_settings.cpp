// The school's own record, uploads, bank accounts, portal windows and the grading settings.
#include "collections.h"
#include "json_util.h"
#include "roles.h"
#include "routes.h"
#include "secrets.h"
#include "server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace zentrova::service {

namespace {

constexpr qint64 kMaxUpload = 5 * 1024 * 1024;

const QStringList& featureKeys() {
    static const QStringList keys{
        QStringLiteral("COMPLAIN_MANAGEMENT"),        QStringLiteral("EMAIL_NOTIFICATION"),
        QStringLiteral("EXPENSE_TRACKING"),           QStringLiteral("FORM_MASTER_MANAGEMENT"),
        QStringLiteral("RESULT_MANAGEMENT"),          QStringLiteral("SCHOOL_FEES_PAYMENT"),
        QStringLiteral("SUBJECT_TEACHER_MANAGEMENT"), QStringLiteral("TIMETABLE_GENERATION")};
    return keys;
}

// The stored file's extension comes from its first bytes, never from the name the client sent.
QString imageSuffix(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (bytes.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return QStringLiteral("gif");
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("webp");
    if (bytes.startsWith("BM"))
        return QStringLiteral("bmp");
    return {};
}

Reply uploadSingle(Call& call) {
    if (call.uploadDir().isEmpty())
        return Reply::refuse(503, QStringLiteral("Uploads are not available."));
    const std::optional<Call::UploadedFile> file = call.file(QStringLiteral("file"));
    if (!file)
        return Reply::refuse(400, QStringLiteral("No file was uploaded. Send one part named file."));
    if (file->content.isEmpty())
        return Reply::refuse(400, QStringLiteral("The uploaded file is empty."));
    if (file->content.size() > kMaxUpload)
        return Reply::refuse(413, QStringLiteral("The file is too large: at most 5 MB."));
    QString suffix = imageSuffix(file->content);
    const bool imagesOnly = call.query(QStringLiteral("type")) == QLatin1String("image");
    if (suffix.isEmpty() && imagesOnly)
        return Reply::refuse(422, QStringLiteral("Only image files can be uploaded here."));
    if (suffix.isEmpty())
        suffix = file->content.startsWith("%PDF-") ? QStringLiteral("pdf") : QStringLiteral("bin");

    const QString name = newId() + QLatin1Char('.') + suffix;
    QSaveFile out(QDir(call.uploadDir()).filePath(name));
    if (!out.open(QIODevice::WriteOnly) || out.write(file->content) != file->content.size() || !out.commit())
        return Reply::refuse(500, QStringLiteral("The file could not be stored."));
    const QString url = call.uploadUrl(name);
    Reply reply = Reply::ok(
        QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("size"), qint64(file->content.size())}},
        QStringLiteral("File uploaded successfully"));
    return reply.with(QStringLiteral("fileUrl"), url);
}

// A picture address as the records keep it: http(s) only.
bool isPictureUrl(const QString& value) {
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

Reply uploadProfile(Call& call) {
    const QString image = text(call.body(), QStringLiteral("image"));
    if (!isPictureUrl(image))
        return Reply::refuse(400, QStringLiteral("A picture address (image) is required."));
    const std::optional<QJsonObject> staff =
        call.update(collections::Staff, call.staffId(), QJsonObject{{QStringLiteral("image"), image}});
    if (!staff)
        return Reply::refuse(404, QStringLiteral("Staff member not found."));
    return Reply::ok(QJsonObject{{QStringLiteral("image"), image}},
                     QStringLiteral("Profile picture updated successfully"));
}

bool isEmail(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    return pattern.match(value).hasMatch();
}

Reply updateSchool(Call& call) {
    const QJsonObject& body = call.body();
    const QString name = text(body, QStringLiteral("schoolName"));
    if (name.isEmpty())
        return Reply::refuse(400, QStringLiteral("School name is required."));
    const QString email = text(body, QStringLiteral("email"));
    if (!email.isEmpty() && !isEmail(email))
        return Reply::refuse(400, QStringLiteral("Enter a valid email address."));
    QJsonArray features;
    QSet<QString> seen;
    for (const QJsonValue& value : body.value(QLatin1String("features")).toArray()) {
        const QString key = value.toString();
        if (!featureKeys().contains(key))
            return Reply::refuse(400, QStringLiteral("Unknown feature: %1").arg(key));
        if (!seen.contains(key)) {
            seen.insert(key);
            features.append(key);
        }
    }
    QJsonObject changes{{QStringLiteral("schoolName"), name}, {QStringLiteral("features"), features}};
    for (const char* key : {"address", "phoneNumber", "email", "motto", "state", "lga"})
        changes.insert(QLatin1String(key), text(body, QLatin1String(key)));
    const std::optional<QJsonObject> school = call.update(collections::Schools, call.schoolId(), changes);
    if (!school)
        return Reply::refuse(404, QStringLiteral("School not found."));
    return Reply::ok(*school, QStringLiteral("School information updated successfully"));
}

Reply updateLogo(Call& call) {
    const QString logo = text(call.body(), QStringLiteral("logo"));
    if (!isPictureUrl(logo))
        return Reply::refuse(400, QStringLiteral("A logo address (logo) is required."));
    const std::optional<QJsonObject> school =
        call.update(collections::Schools, call.schoolId(), QJsonObject{{QStringLiteral("logo"), logo}});
    if (!school)
        return Reply::refuse(404, QStringLiteral("School not found."));
    return Reply::ok(*school, QStringLiteral("School logo updated successfully"));
}

Reply bankDetails(Call& call) {
    QJsonArray list;
    for (const QJsonObject& account : call.all(collections::BankDetails))
        list.append(account);
    return Reply::ok(list);
}

Reply addBankDetails(Call& call) {
    const QJsonObject& body = call.body();
    const QString bank = text(body, QStringLiteral("bankName"));
    const QString number = text(body, QStringLiteral("accountNumber"));
    const QString name = text(body, QStringLiteral("accountName"));
    const QString code = text(body, QStringLiteral("bankCode"));
    if (bank.isEmpty() || number.isEmpty() || name.isEmpty())
        return Reply::refuse(400, QStringLiteral("Bank name, account number and account name are required."));
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    if (!tenDigits.match(number).hasMatch())
        return Reply::refuse(400, QStringLiteral("The account number must be 10 digits."));
    static const QRegularExpression codeDigits(QStringLiteral("^[0-9]{3,6}$"));
    if (!codeDigits.match(code).hasMatch())
        return Reply::refuse(400, QStringLiteral("A bank code of 3 to 6 digits is required."));
    const QJsonObject account = call.insert(
        collections::BankDetails, QJsonObject{{QStringLiteral("bankName"), bank},
                                              {QStringLiteral("accountNumber"), number},
                                              {QStringLiteral("accountName"), name},
                                              {QStringLiteral("bankCode"), code},
                                              {QStringLiteral("autoSettlement"),
                                               body.value(QLatin1String("autoSettlement")).toBool()}});
    return Reply::created(account, QStringLiteral("Bank details saved successfully"));
}

// A portal window as sent: each date an ISO 8601 time, kept in UTC; a date left out stays unset.
std::optional<QJsonObject> windowFrom(const QJsonValue& value, const QJsonObject& before, QString* problem) {
    QJsonObject window = before;
    const QJsonObject given = value.toObject();
    for (const char* key : {"openDate", "closeDate"}) {
        const QJsonValue date = given.value(QLatin1String(key));
        if (date.isUndefined() || date.isNull()) {
            window.remove(QLatin1String(key));
            continue;
        }
        const QDateTime time = QDateTime::fromString(date.toString(), Qt::ISODateWithMs);
        if (!time.isValid()) {
            *problem = QStringLiteral("%1 must be an ISO 8601 date and time.").arg(QLatin1String(key));
            return std::nullopt;
        }
        window.insert(QLatin1String(key), time.toUTC().toString(Qt::ISODateWithMs));
    }
    if (!window.contains(QLatin1String("isOpen")))
        window.insert(QStringLiteral("isOpen"), false);
    return window;
}

Reply createExamSetting(Call& call) {
    const QString termId = text(call.body(), QStringLiteral("term"));
    const QString sessionId = text(call.body(), QStringLiteral("session"));
    if (termId.isEmpty() || sessionId.isEmpty())
        return Reply::refuse(400, QStringLiteral("Term and session are required."));
    if (!call.find(collections::Terms, termId) || !call.find(collections::Sessions, sessionId))
        return Reply::refuse(404, QStringLiteral("Term or session not found."));
    for (const QJsonObject& existing : call.all(collections::ExamSettings)) {
        if (existing.value(QLatin1String("termId")).toString() == termId)
            return Reply::refuse(409, QStringLiteral("Exam settings for this term already exist."));
    }
    QString problem;
    const std::optional<QJsonObject> ca = windowFrom(call.body().value(QLatin1String("ca")), {}, &problem);
    const std::optional<QJsonObject> exam =
        ca ? windowFrom(call.body().value(QLatin1String("exam")), {}, &problem) : std::nullopt;
    if (!ca || !exam)
        return Reply::refuse(400, problem);
    const QJsonObject setting =
        call.insert(collections::ExamSettings, QJsonObject{{QStringLiteral("termId"), termId},
                                                           {QStringLiteral("sessionId"), sessionId},
                                                           {QStringLiteral("ca"), *ca},
                                                           {QStringLiteral("exam"), *exam}});
    return Reply::created(setting, QStringLiteral("Exam settings created successfully"));
}

Reply updateExamDates(Call& call) {
    const std::optional<QJsonObject> setting =
        call.find(collections::ExamSettings, call.param(QStringLiteral("id")));
    if (!setting)
        return Reply::refuse(404, QStringLiteral("Exam settings not found."));
    QString problem;
    QJsonObject changes;
    for (const char* portal : {"ca", "exam"}) {
        const QJsonValue given = call.body().value(QLatin1String(portal));
        if (given.isUndefined())
            continue;
        const std::optional<QJsonObject> window =
            windowFrom(given, setting->value(QLatin1String(portal)).toObject(), &problem);
        if (!window)
            return Reply::refuse(400, problem);
        changes.insert(QLatin1String(portal), *window);
    }
    const std::optional<QJsonObject> updated =
        call.update(collections::ExamSettings, setting->value(QLatin1String("_id")).toString(), changes);
    return Reply::ok(updated.value_or(*setting), QStringLiteral("Exam dates updated"));
}

Handler togglePortal(QString portal) {
    return [portal](Call& call) {
        const std::optional<QJsonObject> setting =
            call.find(collections::ExamSettings, call.param(QStringLiteral("id")));
        if (!setting)
            return Reply::refuse(404, QStringLiteral("Exam settings not found."));
        QJsonObject window = setting->value(portal).toObject();
        const bool open = !window.value(QLatin1String("isOpen")).toBool();
        window.insert(QStringLiteral("isOpen"), open);
        const std::optional<QJsonObject> updated =
            call.update(collections::ExamSettings, setting->value(QLatin1String("_id")).toString(),
                        QJsonObject{{portal, window}});
        return Reply::ok(
            updated.value_or(*setting),
            QStringLiteral("%1 portal is now %2")
                .arg(portal == QLatin1String("ca") ? QStringLiteral("CA") : QStringLiteral("Exam"),
                     open ? QStringLiteral("open") : QStringLiteral("closed")));
    };
}

Reply deleteExamSetting(Call& call) {
    if (!call.remove(collections::ExamSettings, call.param(QStringLiteral("id"))))
        return Reply::refuse(404, QStringLiteral("Exam settings not found."));
    return Reply::ok(QJsonValue::Null, QStringLiteral("Exam settings deleted"));
}

// Grade bands as stored: grades in capitals, highest first; the lowest must start at 0 so that every
// score earns a grade.
std::optional<QJsonArray> bandsFrom(const QJsonValue& value, QString* problem) {
    QList<QJsonObject> bands;
    QSet<QString> grades;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject band = entry.toObject();
        const QString grade = text(band, QStringLiteral("grade")).toUpper();
        const std::optional<double> min = number(band, QStringLiteral("minScore"));
        const QString remark = text(band, QStringLiteral("remark"));
        if (grade.isEmpty() || grade.size() > 3) {
            *problem = QStringLiteral("Every grade needs 1 to 3 characters.");
            return std::nullopt;
        }
        if (!min || *min < 0 || *min > 100) {
            *problem = QStringLiteral("Every grade needs a minimum score from 0 to 100.");
            return std::nullopt;
        }
        if (remark.size() > 40) {
            *problem = QStringLiteral("A remark may hold at most 40 characters.");
            return std::nullopt;
        }
        if (grades.contains(grade)) {
            *problem = QStringLiteral("The grade %1 appears twice.").arg(grade);
            return std::nullopt;
        }
        grades.insert(grade);
        bands.append(QJsonObject{{QStringLiteral("grade"), grade},
                                 {QStringLiteral("minScore"), *min},
                                 {QStringLiteral("remark"), remark}});
    }
    std::stable_sort(bands.begin(), bands.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("minScore")).toDouble() > b.value(QLatin1String("minScore")).toDouble();
    });
    if (!bands.isEmpty() && bands.constLast().value(QLatin1String("minScore")).toDouble() != 0) {
        *problem = QStringLiteral("The lowest grade must start at 0.");
        return std::nullopt;
    }
    QJsonArray list;
    for (const QJsonObject& band : bands)
        list.append(band);
    return list;
}

Reply saveSchoolSettings(Call& call) {
    const QJsonObject& body = call.body();
    const std::optional<double> noOfCa = number(body, QStringLiteral("noOfCa"));
    if (!noOfCa || *noOfCa != int(*noOfCa) || *noOfCa < 1 || *noOfCa > 4)
        return Reply::refuse(400, QStringLiteral("Number of CA must be a whole number from 1 to 4."));
    const bool hasBranches = body.value(QLatin1String("hasBranches")).toBool();
    const std::optional<double> branches = number(body, QStringLiteral("numberOfBranches"));
    if (!branches || *branches != int(*branches) || *branches < (hasBranches ? 1 : 0))
        return Reply::refuse(400, QStringLiteral("Number of branches must be a whole number of at least 1."));
    const QString ranking = text(body, QStringLiteral("rankingMethod")).toLower();
    if (ranking != QLatin1String("position") && ranking != QLatin1String("average"))
        return Reply::refuse(400, QStringLiteral("Ranking method must be position or average."));
    QJsonObject changes{{QStringLiteral("noOfCa"), int(*noOfCa)},
                        {QStringLiteral("hasBranches"), hasBranches},
                        {QStringLiteral("numberOfBranches"), int(*branches)},
                        {QStringLiteral("rankingMethod"), ranking}};
    const QJsonValue bands = body.value(QLatin1String("gradeBands"));
    if (bands.isNull()) {
        changes.insert(QStringLiteral("gradeBands"), QJsonArray());
    } else if (!bands.isUndefined()) {
        if (!bands.isArray())
            return Reply::refuse(400, QStringLiteral("gradeBands must be a list or null."));
        QString problem;
        const std::optional<QJsonArray> list = bandsFrom(bands, &problem);
        if (!list)
            return Reply::refuse(400, problem);
        changes.insert(QStringLiteral("gradeBands"), *list);
    }
    const QList<QJsonObject> existing = call.all(collections::SchoolSettings);
    if (existing.isEmpty()) {
        if (!changes.contains(QLatin1String("gradeBands")))
            changes.insert(QStringLiteral("gradeBands"), QJsonArray());
        return Reply::ok(call.insert(collections::SchoolSettings, changes),
                         QStringLiteral("School settings updated successfully"));
    }
    const std::optional<QJsonObject> updated = call.update(
        collections::SchoolSettings, existing.constFirst().value(QLatin1String("_id")).toString(), changes);
    return Reply::ok(updated.value_or(existing.constFirst()),
                     QStringLiteral("School settings updated successfully"));
}

QStringList examManagers() {
    return roles::leadership() + QStringList{QStringLiteral("exam-officer")};
}

} // namespace

void registerSettingsRoutes(Server& server) {
    server.post(QStringLiteral("/upload/single"), uploadSingle);
    server.put(QStringLiteral("/staff/upload-profile"), uploadProfile);
    const QString leadersOnly =
        QStringLiteral("Only the school's leadership can change the school's settings.");
    server.put(QStringLiteral("/schools/update-by-director"),
               roles::only(roles::leadership(), leadersOnly, updateSchool));
    server.put(QStringLiteral("/schools/update-logo"),
               roles::only(roles::leadership(), leadersOnly, updateLogo));
    server.get(QStringLiteral("/school-bank-details"),
               roles::only(roles::finance(), QStringLiteral("You cannot view the school's bank details."),
                           bankDetails));
    server.post(QStringLiteral("/school-bank-details"),
                roles::only({QStringLiteral("director")},
                            QStringLiteral("Only the director can add bank details."), addBankDetails));
    const QString examOnly = QStringLiteral("You cannot change the exam portal settings.");
    server.post(QStringLiteral("/exam-settings"), roles::only(examManagers(), examOnly, createExamSetting));
    server.put(QStringLiteral("/exam-settings/:id"), roles::only(examManagers(), examOnly, updateExamDates));
    server.patch(QStringLiteral("/exam-settings/:id/ca-portal"),
                 roles::only(examManagers(), examOnly, togglePortal(QStringLiteral("ca"))));
    server.patch(QStringLiteral("/exam-settings/:id/exam-portal"),
                 roles::only(examManagers(), examOnly, togglePortal(QStringLiteral("exam"))));
    server.del(QStringLiteral("/exam-settings/:id"),
               roles::only(examManagers(), examOnly, deleteExamSetting));
    server.post(QStringLiteral("/school-settings"),
                roles::only(roles::leadership(), leadersOnly, saveSchoolSettings));
}

} // namespace zentrova::service
