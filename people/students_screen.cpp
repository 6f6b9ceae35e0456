#include "people/students_screen.h"

#include "people/bulk_dialogs.h"
#include "people/student_dialogs.h"
#include "shell/kit/choices.h"
#include "shell/kit/filter_bar.h"
#include "shell/kit/list_coverage.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/save_file.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/offline_notice.h"
#include "shell/widgets/pagination.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

constexpr int ActionsColumn = 6;

// Keys that tie rowActions() to the actionTriggered handler in the constructor; a key offered
// without a branch there gives a button that does nothing.
const QString kView = QStringLiteral("view");
const QString kEdit = QStringLiteral("edit");
const QString kReset = QStringLiteral("reset");
const QString kStatus = QStringLiteral("status");

Tone statusTone(const StudentRecord& s) {
    if (s.status == QLatin1String("active"))
        return Tone::Good;
    return s.status == QLatin1String("graduated") ? Tone::Info : Tone::Bad;
}

QString emailOf(const StudentRecord& s) {
    return s.email.isEmpty() ? QStringLiteral("No email") : s.email;
}

const kit::Cells<StudentRecord> kCells{
    {{[](const StudentRecord& s) {
          return QStringLiteral("%1  %2\n%3")
              .arg(students::initials(s), students::directoryName(s), emailOf(s));
      },
      {},
      emailOf},
     {[](const StudentRecord& s) {
         return s.registrationNumber;
     }},
     {students::classText},
     {[](const StudentRecord& s) {
         return students::genderText(s.gender);
     }},
     {[](const StudentRecord& s) {
         return QStringLiteral("%1\n%2").arg(
             s.guardianName.isEmpty() ? QStringLiteral("N/A") : s.guardianName, s.guardianPhone);
     }},
     {[](const StudentRecord& s) { return s.status; }, statusTone},
     {}}};

// Two buttons and "More" keep the table readable at 1280 px; every action is also in the row's menu.
QList<kit::RowAction> rowActions(const StudentRecord& s) {
    return {{kView, QStringLiteral("View"), false, false, QStringLiteral("View Full Profile")},
            {kEdit, QStringLiteral("Edit"), false, false, QStringLiteral("Edit Student")},
            {kReset, QStringLiteral("Reset Portal Password"), false, true},
            {kStatus,
             s.isActive() ? QStringLiteral("Deactivate Student") : QStringLiteral("Activate Student"),
             s.isActive(), true}};
}

} // namespace

StudentsScreen::StudentsScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new StudentsModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("users"), students::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaStudents"));
    setAccessibleName(students::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(students::subtitle());

    m_frame->setPendingStrip(new PendingStrip(services, ChangeFilter{QStringLiteral("students"), {}},
                                              QStringLiteral("students"), m_frame));
    m_export = m_frame->addAction(QStringLiteral("Export XLSX"), QStringLiteral("file-down"),
                                  QStringLiteral("studentsExport"));
    m_bulk = m_frame->addAction(QStringLiteral("Bulk Upload"), QStringLiteral("file-spreadsheet"),
                                QStringLiteral("studentsBulk"));
    m_promote = m_frame->addAction(QStringLiteral("Promote / Demote"), QStringLiteral("layers"),
                                   QStringLiteral("studentsPromote"));
    m_graduate = m_frame->addAction(QStringLiteral("Graduate"), QStringLiteral("school"),
                                    QStringLiteral("studentsGraduate"));
    m_enrol = m_frame->addAction(QStringLiteral("Enroll New Student"), QStringLiteral("user-plus"),
                                 QStringLiteral("studentsEnrol"), true);
    m_frame->addRefresh(QStringLiteral("Refresh Directory"), QStringLiteral("studentsRefresh"));
    connect(m_enrol, &QPushButton::clicked, m_model, &StudentsModel::openEnrol);
    connect(m_bulk, &QPushButton::clicked, m_model, &StudentsModel::openBulk);
    connect(m_promote, &QPushButton::clicked, m_model, &StudentsModel::openPromote);
    connect(m_graduate, &QPushButton::clicked, m_model, &StudentsModel::openGraduate);
    connect(m_export, &QPushButton::clicked, this, &StudentsScreen::exportRoster);
    connect(m_frame, &kit::ScreenFrame::refreshRequested, this, [this] { m_model->refresh(); });

    m_frame->addBar(buildFilterBar());
    m_frame->setLoadingText(students::loadingText());
    m_frame->setEmpty(QStringLiteral("No students match your query."),
                      QStringLiteral("Try resetting filters."), QStringLiteral("users"));

    Table::Spec spec;
    spec.key = [](const StudentRecord& s) {
        return s.id;
    };
    spec.name = [](const StudentRecord& s) {
        return s.name;
    };
    spec.cell = kCells;
    spec.actions = rowActions;
    m_rows = new Table({{QStringLiteral("Student"), 190},
                        {QStringLiteral("Reg Number"), 110},
                        {QStringLiteral("Class & Arm"), 90},
                        {QStringLiteral("Gender"), 64},
                        {QStringLiteral("Guardian Contact"), 120},
                        {QStringLiteral("Status"), 80, kit::TableColumn::Kind::Chip},
                        {QStringLiteral("Actions"), 190, kit::TableColumn::Kind::Actions}},
                       spec, this);
    m_table = new kit::RecordTable(m_rows);
    m_table->setObjectName(QStringLiteral("studentsTable"));
    m_table->setAccessibleName(QStringLiteral("Students"));
    m_frame->setContent(m_table);
    connect(m_rows, &kit::TableModel::actionTriggered, this,
            [this](const QString& action, const QString& key) {
                if (action == kView)
                    m_model->openProfile(key);
                else if (action == kEdit)
                    m_model->openEdit(key);
                else if (action == kReset)
                    m_model->askReset(key);
                else if (action == kStatus)
                    m_model->toggleStatus(key);
            });
    // A click on the row outside its buttons opens the profile.
    connect(m_table, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() != ActionsColumn)
            m_model->openProfile(m_rows->keyAt(index.row()));
    });

    Pagination* pager = m_frame->addPager();
    connect(pager, &Pagination::pageChanged, m_model, &StudentsModel::setPage);
    connect(pager, &Pagination::pageSizeChanged, m_model, &StudentsModel::setPageSize);

    m_frame->noticeBanner()->setClosable(true);
    connect(m_frame->noticeBanner(), &Banner::closeRequested, m_model, &StudentsModel::dismissNotice);

    m_dialogs = new StudentDialogs(*m_model, this);
    m_bulkDialogs = new BulkDialogs(*m_model, this);
    connect(m_model, &StudentsModel::changed, this, &StudentsScreen::render);
    render();
    m_model->load();
}

QWidget* StudentsScreen::buildFilterBar() {
    auto* bar = new kit::FilterBar(QStringLiteral("studentsFilters"));
    m_search = bar->addSearch(QStringLiteral("studentsSearch"), students::searchPlaceholder(),
                              QStringLiteral("Search students"));
    connect(m_search, &QLineEdit::textChanged, m_model, &StudentsModel::setSearch);
    m_classFilter = bar->addChoice(QStringLiteral("Class:"), QStringLiteral("studentsClassFilter"),
                                   QStringLiteral("Class"), 180);
    connect(m_classFilter, &QComboBox::activated, this,
            [this](int i) { m_model->setClassFilter(m_classFilter->itemData(i).toString()); });
    m_genderFilter =
        bar->addChoice(QString(), QStringLiteral("studentsGenderFilter"), QStringLiteral("Gender"));
    choices::setEntries(m_genderFilter, QString(),
                        {{QStringLiteral("All Genders"), QString::fromLatin1(students::kAll)},
                         {QStringLiteral("Male"), QStringLiteral("male")},
                         {QStringLiteral("Female"), QStringLiteral("female")}});
    connect(m_genderFilter, &QComboBox::activated, this,
            [this](int i) { m_model->setGenderFilter(m_genderFilter->itemData(i).toString()); });
    return bar;
}

void StudentsScreen::render() {
    const StudentsModel::State& s = m_model->state();
    m_frame->setRefreshing(s.students.loading || s.refreshing);
    m_frame->setCount(QStringLiteral("%1 Total").arg(s.students.items.size()));
    m_frame->setOrigin(s.students.origin);
    m_frame->offlineNotice()->setText(students::cachedText());
    m_frame->setNotice(m_model->notice());
    kit::setTextIfChanged(m_search, s.students.search);
    QList<choices::Entry> arms{{QStringLiteral("All Classes"), QString::fromLatin1(students::kAll)}};
    for (const ClassArm& arm : s.classes)
        arms.append({students::armLabel(arm), arm.id});
    choices::setEntries(m_classFilter, QString(), arms);
    const QString all = QString::fromLatin1(students::kAll);
    choices::select(m_classFilter, s.students.filter(QStringLiteral("class"), all));
    choices::select(m_genderFilter, s.students.filter(QStringLiteral("gender"), all));

    const QList<StudentRecord> shown = s.students.visible();
    m_rows->setRows(m_frame->showList(s.students, s.students.pager, shown.size())
                        ? s.students.pager.slice(shown)
                        : QList<StudentRecord>());
    m_dialogs->render();
    m_bulkDialogs->render();
}

void StudentsScreen::exportRoster() {
    kit::exportCovered(this, m_model->state().students.coverage, [this] {
        saveSpreadsheetAs(this, students::rosterFileName(), m_model->exportTable());
    });
}

// Each name listed here needs a branch in runScreenAction(), which ignores names it does not know.
QStringList StudentsScreen::availableScreenActions() const {
    return {QString::fromLatin1(screen_action::kAddStudent),
            QString::fromLatin1(screen_action::kImportStudents),
            QString::fromLatin1(screen_action::kExportStudents)};
}

void StudentsScreen::runScreenAction(const QString& name) {
    if (name == QLatin1String(screen_action::kAddStudent))
        m_model->openEnrol();
    else if (name == QLatin1String(screen_action::kImportStudents))
        m_model->openBulk();
    else if (name == QLatin1String(screen_action::kExportStudents))
        exportRoster();
}

void StudentsScreen::showTab(const QString& tabId, const QJsonObject& params) {
    Q_UNUSED(tabId);
    // A missing entry, or one that is not a string, turns into an empty string here, so opening
    // the tab without an action starts no enrolment.
    if (params.value(QLatin1String("action")).toString() == QLatin1String(screen_action::kAddStudent))
        m_model->openEnrol();
}

} // namespace zentrova
