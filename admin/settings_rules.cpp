#include "admin/settings_rules.h"

#include "core/banks.h"
#include "core/nigeria_places.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace zentrova::settings {

namespace {

QString str(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? QString::number(v.toDouble()) : v.toString();
}

QJsonArray listOf(const QJsonValue& payload) {
    if (payload.isArray())
        return payload.toArray();
    if (payload.isObject() && !payload.toObject().isEmpty())
        return QJsonArray{payload};
    return {};
}

// A reference that may be embedded (`{term: "First"}`) or a plain name.
QString nameOf(const QJsonValue& ref, const char* key) {
    if (ref.isObject())
        return ref.toObject().value(QLatin1String(key)).toString();
    return {};
}

Portal portalFrom(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return {o.value(QLatin1String("isOpen")).toBool(), str(o, "openDate"), str(o, "closeDate")};
}

const QStringList leaders{QStringLiteral("director"), QStringLiteral("principal"),
                          QStringLiteral("head-master"), QStringLiteral("head-mistress")};

} // namespace

QString tabId(Tab tab) {
    switch (tab) {
    case Tab::Profile:
        return QStringLiteral("profile");
    case Tab::SchoolInfo:
        return QStringLiteral("school-info");
    case Tab::ExamSettings:
        return QStringLiteral("exam-settings");
    case Tab::SchoolSettings:
        return QStringLiteral("school-settings");
    case Tab::BankDetails:
        return QStringLiteral("bank-details");
    case Tab::Updates:
        return QStringLiteral("updates");
    }
    return {};
}

QString tabLabel(Tab tab) {
    switch (tab) {
    case Tab::Profile:
        return QStringLiteral("Profile");
    case Tab::SchoolInfo:
        return QStringLiteral("School Info");
    case Tab::ExamSettings:
        return QStringLiteral("Exam Settings");
    case Tab::SchoolSettings:
        return QStringLiteral("Grading & Ranking");
    case Tab::BankDetails:
        return QStringLiteral("Bank Details");
    case Tab::Updates:
        return QStringLiteral("App Updates");
    }
    return {};
}

QString settingsRole(const QJsonObject& user) {
    if (user.value(QLatin1String("isUniversalDirector")).toBool())
        return QStringLiteral("director");
    return user.value(QLatin1String("staffType")).toString().trimmed().toLower();
}

QList<Tab> tabsFor(const QString& role) {
    QList<Tab> tabs{Tab::Profile};
    if (leaders.contains(role))
        tabs << Tab::SchoolInfo;
    if (leaders.contains(role) || role == QLatin1String("exam-officer"))
        tabs << Tab::ExamSettings;
    if (leaders.contains(role))
        tabs << Tab::SchoolSettings;
    if (role == QLatin1String("director"))
        tabs << Tab::BankDetails;
    tabs << Tab::Updates;
    return tabs;
}

Profile Profile::from(const QJsonObject& r) {
    return {str(r, "image"), str(r, "firstName"),   str(r, "surname"), str(r, "otherName"),
            str(r, "email"), str(r, "phoneNumber"), str(r, "gender"),  str(r, "staffType")};
}

QString Profile::name() const {
    return (firstName + QLatin1Char(' ') + surname).trimmed();
}

SchoolForm SchoolForm::from(const QJsonObject& r) {
    SchoolForm form{
        str(r, "_id"),   str(r, "schoolName"), str(r, "address"), str(r, "phoneNumber"), str(r, "email"),
        str(r, "motto"), str(r, "state"),      str(r, "lga"),     str(r, "logo"),        {}};
    for (const QJsonValue& key : r.value(QLatin1String("features")).toArray()) {
        if (key.isString())
            form.features.append(key.toString());
    }
    return form;
}

QJsonObject SchoolForm::body() const {
    return {{QStringLiteral("schoolName"), schoolName.trimmed()},
            {QStringLiteral("address"), address},
            {QStringLiteral("phoneNumber"), phoneNumber.trimmed()},
            {QStringLiteral("email"), email.trimmed()},
            {QStringLiteral("motto"), motto},
            {QStringLiteral("state"), state},
            {QStringLiteral("lga"), lga},
            {QStringLiteral("features"), QJsonArray::fromStringList(features)}};
}

const QStringList& featureKeys() {
    static const QStringList keys{
        QStringLiteral("COMPLAIN_MANAGEMENT"),        QStringLiteral("EMAIL_NOTIFICATION"),
        QStringLiteral("EXPENSE_TRACKING"),           QStringLiteral("FORM_MASTER_MANAGEMENT"),
        QStringLiteral("RESULT_MANAGEMENT"),          QStringLiteral("SCHOOL_FEES_PAYMENT"),
        QStringLiteral("SUBJECT_TEACHER_MANAGEMENT"), QStringLiteral("TIMETABLE_GENERATION")};
    return keys;
}

QStringList toggleFeature(QStringList features, const QString& key, bool on) {
    features.removeAll(key);
    if (on)
        features.append(key);
    return features;
}

void chooseState(SchoolForm& form, const QString& state) {
    if (form.state.compare(state, Qt::CaseInsensitive) != 0)
        form.lga.clear();
    form.state = state;
}

QString schoolFormProblem(const SchoolForm& form) {
    if (form.schoolName.trimmed().isEmpty())
        return QStringLiteral("School name is required.");
    static const QRegularExpression email(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    if (!form.email.trimmed().isEmpty() && !email.match(form.email.trimmed()).hasMatch())
        return QStringLiteral("Enter a valid email address.");
    return {};
}

QList<BankAccount> bankAccountsFrom(const QJsonValue& payload) {
    QList<BankAccount> accounts;
    for (const QJsonValue& v : listOf(payload)) {
        const QJsonObject o = v.toObject();
        accounts.append({str(o, "_id"), str(o, "bankName"), str(o, "accountNumber"), str(o, "accountName"),
                         str(o, "bankCode"), o.value(QLatin1String("autoSettlement")).toBool()});
    }
    return accounts;
}

QString bankFormProblem(const BankForm& form) {
    if (form.accountNumber.trimmed().isEmpty() || form.accountName.trimmed().isEmpty())
        return QStringLiteral("Account number and name are required");
    if (!banks::byName(form.bankName))
        return QStringLiteral("Choose the bank from the list");
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    if (!tenDigits.match(form.accountNumber.trimmed()).hasMatch())
        return QStringLiteral("The account number must be 10 digits");
    return {};
}

QJsonObject bankBody(const BankForm& form) {
    const banks::Bank* bank = banks::byName(form.bankName);
    return {{QStringLiteral("bankName"), bank ? bank->name : form.bankName.trimmed()},
            {QStringLiteral("accountNumber"), form.accountNumber.trimmed()},
            {QStringLiteral("accountName"), form.accountName.trimmed()},
            {QStringLiteral("bankCode"), bank ? bank->code : QString()},
            {QStringLiteral("autoSettlement"), form.autoSettlement}};
}

QString passwordProblem(const PasswordForm& form) {
    if (form.current.isEmpty())
        return QStringLiteral("Please enter your current password");
    if (form.next.size() < 6)
        return QStringLiteral("New password must be at least 6 characters");
    if (form.confirm != form.next)
        return QStringLiteral("New passwords do not match");
    return {};
}

QList<PortalSetting> portalSettingsFrom(const QJsonValue& payload) {
    QJsonArray list = payload.isObject() && payload.toObject().value(QLatin1String("examSettings")).isArray()
                          ? payload.toObject().value(QLatin1String("examSettings")).toArray()
                          : listOf(payload);
    QList<PortalSetting> settings;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        settings.append({str(o, "_id"), nameOf(o.value(QLatin1String("term")), "term"),
                         nameOf(o.value(QLatin1String("session")), "session"),
                         portalFrom(o.value(QLatin1String("ca"))),
                         portalFrom(o.value(QLatin1String("exam")))});
    }
    return settings;
}

QDateTime localMinute(const QString& iso) {
    if (iso.trimmed().isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(iso.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    time = time.toLocalTime();
    const QTime t = time.time();
    return QDateTime(time.date(), QTime(t.hour(), t.minute()));
}

QString portalDateText(const QString& iso) {
    const QDateTime local = localMinute(iso);
    if (!local.isValid())
        return QStringLiteral("Not set");
    return QLocale::c().toString(local, QStringLiteral("MMM dd, yyyy, HH:mm"));
}

QString portalWindowText(const Portal& portal) {
    return portalDateText(portal.openDate) + QStringLiteral(" - ") + portalDateText(portal.closeDate);
}

QString deleteQuestion(const PortalSetting& s) {
    const QString term = s.term.isEmpty() ? QStringLiteral("this term") : s.term;
    return QStringLiteral("Delete the exam portal settings for %1 %2?")
        .arg(term, s.session)
        .replace(QStringLiteral(" ?"), QStringLiteral("?"));
}

std::optional<QString> utcText(const QDateTime& local) {
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC().toString(Qt::ISODateWithMs);
}

QString pickerText(const QDateTime& local) {
    return local.isValid() ? QLocale::c().toString(local, QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

std::optional<QDateTime> readPicker(const QString& text) {
    const QString t = text.simplified();
    if (t.isEmpty())
        return QDateTime();
    for (const QString& format : {QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("d/M/yyyy H:mm"),
                                  QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-ddTHH:mm")}) {
        const QDateTime time = QLocale::c().toDateTime(t, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

QString pickerHint() {
    return QStringLiteral("Use DD/MM/YYYY HH:MM");
}

QJsonObject windowBody(const QDateTime& open, const QDateTime& close) {
    QJsonObject window;
    if (const auto text = utcText(open))
        window.insert(QStringLiteral("openDate"), *text);
    if (const auto text = utcText(close))
        window.insert(QStringLiteral("closeDate"), *text);
    return window;
}

GeneralSettings generalFrom(const QJsonObject& r) {
    GeneralSettings g;
    g.id = str(r, "_id");
    if (r.value(QLatin1String("noOfCa")).isDouble())
        g.noOfCa = QString::number(r.value(QLatin1String("noOfCa")).toInt());
    g.hasBranches = r.value(QLatin1String("hasBranches")).toBool();
    if (r.value(QLatin1String("numberOfBranches")).isDouble())
        g.numberOfBranches = QString::number(r.value(QLatin1String("numberOfBranches")).toInt());
    const QString method = str(r, "rankingMethod").trimmed().toLower();
    if (!method.isEmpty())
        g.rankingMethod = method.left(1).toUpper() + method.mid(1);
    return g;
}

QString generalProblem(const GeneralSettings& g) {
    bool ok = false;
    const int ca = g.noOfCa.trimmed().toInt(&ok);
    if (!ok || ca < 1 || ca > 4)
        return QStringLiteral("Number of CA must be a whole number from 1 to 4.");
    // A school without branches may keep 0.
    const int branches = g.numberOfBranches.trimmed().toInt(&ok);
    if (!ok || branches < (g.hasBranches ? 1 : 0))
        return QStringLiteral("Number of Branches must be a whole number of at least 1.");
    return {};
}

QJsonObject generalBody(const GeneralSettings& g) {
    return {{QStringLiteral("noOfCa"), g.noOfCa.trimmed().toInt()},
            {QStringLiteral("hasBranches"), g.hasBranches},
            {QStringLiteral("numberOfBranches"), g.numberOfBranches.trimmed().toInt()},
            {QStringLiteral("rankingMethod"), g.rankingMethod.toLower()}};
}

QList<BandRow> rowsOf(const QList<grading::Band>& bands) {
    QList<BandRow> rows;
    for (const grading::Band& band : bands)
        rows.append({band.grade, QString::number(band.minScore), band.remark});
    return rows;
}

QList<BandRow> rowsFrom(const QJsonObject& settingsRecord) {
    const QList<grading::Band> saved = grading::bandsFrom(settingsRecord.value(QLatin1String("gradeBands")));
    return rowsOf(saved.isEmpty() ? grading::standardScale() : saved);
}

std::optional<QJsonArray> bandsToSend(const QList<BandRow>& rows, QString* problem) {
    QJsonArray bands;
    for (const BandRow& row : rows) {
        const QString grade = row.grade.trimmed().toUpper();
        if (grade.isEmpty())
            continue;
        bool ok = false;
        const double min = row.minScore.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(min) || min < 0 || min > 100) {
            *problem = QStringLiteral("Every grade needs a minimum score from 0 to 100.");
            return std::nullopt;
        }
        bands.append(QJsonObject{{QStringLiteral("grade"), grade},
                                 {QStringLiteral("minScore"), min},
                                 {QStringLiteral("remark"), row.remark.trimmed()}});
    }
    return bands;
}

} // namespace zentrova::settings
