#include "people/admissions_screen.h"

#include "core/writes/admissions.h"
#include "people/admission_dialogs.h"
#include "shell/kit/list_panel.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/card.h"
#include "shell/widgets/empty_state.h"
#include "shell/widgets/pagination.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

using View = AdmissionsModel::View;

enum ApplicantColumn { ActionsColumn = 6 };

const QString kDossier = QStringLiteral("dossier");
const QString kLetter = QStringLiteral("letter");

// The title is often cut short at its column's width: its tooltip holds the whole, with the description.
const kit::Cells<AdmissionCycle> kCycleCells{{{[](const AdmissionCycle& c) { return c.title; },
                                               {},
                                               [](const AdmissionCycle& c) {
                                                   return c.description.isEmpty()
                                                              ? c.title
                                                              : c.title + QLatin1Char('\n') + c.description;
                                               }},
                                              {admissions::sessionText},
                                              {admissions::feeText},
                                              {admissions::periodText},
                                              {admissions::applicationsText},
                                              {admissions::portalStatusText, admissions::portalTone},
                                              {}}};

// Adds labels to the keys that admissions::cycleActions() picks for the cycle's status. Whatever
// is neither view nor close is labelled "Reopen", so a new key needs its own branch here and in
// the handler in buildCycles().
QList<kit::RowAction> cycleActions(const AdmissionCycle& c) {
    QList<kit::RowAction> out;
    for (const QString& key : admissions::cycleActions(c)) {
        if (key == QLatin1String(admissions::kViewAction))
            out.append({key, QStringLiteral("View Applicants")});
        else if (key == QLatin1String(admissions::kCloseAction))
            out.append({key, QStringLiteral("Close")});
        else
            out.append({key, QStringLiteral("Reopen")});
    }
    return out;
}

const kit::Cells<AdmissionApplication> kApplicantCells{
    {{[](const AdmissionApplication& a) {
         return a.trackingId;
     }},
     {[](const AdmissionApplication& a) {
         return a.gender.isEmpty() ? a.childFullName
                                   : a.childFullName + QLatin1Char('\n') + admissions::genderText(a);
     }},
     {[](const AdmissionApplication& a) {
         return a.classToBeEnrolled.isEmpty() ? QStringLiteral("\u2014") : a.classToBeEnrolled;
     }},
     {[](const AdmissionApplication& a) {
         return a.parentPhone.isEmpty() ? a.parentFullName
                                        : a.parentFullName + QLatin1Char('\n') + a.parentPhone;
     }},
     {admissions::paymentText, admissions::paymentTone},
     {[](const AdmissionApplication& a) { return admissions::statusLabel(a.applicationStatus); },
      [](const AdmissionApplication& a) {
          return admissions::statusTone(a.applicationStatus);
      }},
     {}}};

QList<kit::RowAction> applicantActions(const AdmissionApplication& a) {
    QList<kit::RowAction> out{{kDossier, QStringLiteral("View Dossier")}};
    if (a.isApproved())
        out.append(
            {kLetter, QStringLiteral("Letter"), false, false, QStringLiteral("Print Acceptance Letter")});
    return out;
}

} // namespace

AdmissionsScreen::AdmissionsScreen(AppServices& services, const QString& tabId, QWidget* parent)
    : QWidget(parent)
    , m_model(new AdmissionsModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("graduation-cap"), admissions::title(), this)) {
    Q_UNUSED(tabId);
    setObjectName(QStringLiteral("zentrovaAdmissions"));
    setAccessibleName(admissions::title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    m_frame->setSubtitle(admissions::subtitle());
    m_frame->setPendingStrip(
        new PendingStrip(services, writes::admissionChanges(), QStringLiteral("admissions"), m_frame));
    m_newCycle = m_frame->addAction(QStringLiteral("New Admission Cycle"), QStringLiteral("plus"),
                                    QStringLiteral("admissionsNewCycle"), true);
    m_frame->addRefresh(QStringLiteral("Refresh"), QStringLiteral("admissionsRefresh"));
    connect(m_newCycle, &QPushButton::clicked, m_model, &AdmissionsModel::openNewCycle);
    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [model = m_model] { model->refresh(); });

    m_frame->addBar(buildViewButtons());
    m_views = new PageStack;
    m_views->addWidget(buildCycles());
    m_views->addWidget(buildApplicants());
    m_frame->setContent(m_views);

    m_dialogs = new AdmissionDialogs(*m_model, this);
    connect(m_model, &AdmissionsModel::changed, this, &AdmissionsScreen::render);
    render();
    m_model->load();
}

QWidget* AdmissionsScreen::buildViewButtons() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    // The order fixes the indexes: m_viewButtons[0] is Cycles and m_viewButtons[1] is Applicants.
    // The buttons get their text in render(), since it contains the current counts.
    for (View view : {View::Cycles, View::Applicants}) {
        QPushButton* b = kit::viewButton(bar, view == View::Cycles ? QStringLiteral("admissionsCycles")
                                                                   : QStringLiteral("admissionsApplicants"));
        connect(b, &QPushButton::clicked, m_model, [model = m_model, view] { model->setView(view); });
        row->addWidget(b);
        m_viewButtons.append(b);
    }
    row->addStretch(1);
    return bar;
}

QWidget* AdmissionsScreen::buildCycles() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("admissionsCyclesCard"));
    CycleTable::Spec spec;
    spec.key = [](const AdmissionCycle& c) {
        return c.id;
    };
    spec.name = [](const AdmissionCycle& c) {
        return c.title;
    };
    spec.cell = kCycleCells;
    spec.actions = cycleActions;
    m_cycleRows = new CycleTable({{QStringLiteral("Cycle Title"), 135},
                                  {QStringLiteral("Academic Session"), 90},
                                  {QStringLiteral("Application Fee"), 105, kit::TableColumn::Kind::Number},
                                  {QStringLiteral("Active Period"), 200},
                                  {QStringLiteral("Applications"), 95, kit::TableColumn::Kind::Number},
                                  {QStringLiteral("Portal Status"), 90, kit::TableColumn::Kind::Chip},
                                  {QStringLiteral("Action"), 195, kit::TableColumn::Kind::Actions}},
                                 spec, this);
    m_cycleTable = new kit::RecordTable(m_cycleRows);
    m_cycleTable->setObjectName(QStringLiteral("admissionsCyclesTable"));
    m_cycleTable->setAccessibleName(QStringLiteral("Admission cycles"));
    connect(m_cycleRows, &kit::TableModel::actionTriggered, m_model,
            [model = m_model](const QString& action, const QString& id) {
                if (action == QLatin1String(admissions::kViewAction))
                    model->selectCycle(id);
                else
                    model->toggleCycle(id);
            });
    m_cyclePanel = new kit::ListPanel(
        m_cycleTable,
        new EmptyState(QStringLiteral("No admission cycles yet"),
                       QStringLiteral("Create one to start accepting online applications."),
                       QStringLiteral("graduation-cap")),
        admissions::cyclesLoadingText());
    connect(m_cyclePanel->pager(), &Pagination::pageChanged, m_model, &AdmissionsModel::setCyclePage);
    connect(m_cyclePanel->pager(), &Pagination::pageSizeChanged, m_model, &AdmissionsModel::setCyclePageSize);
    card->addWidget(m_cyclePanel);
    return card;
}

QWidget* AdmissionsScreen::buildApplicants() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("admissionsApplicantsCard"));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("admissionsSearch"));
    m_search->setPlaceholderText(admissions::searchPlaceholder());
    m_search->setAccessibleName(QStringLiteral("Search applicants"));
    m_search->setClearButtonEnabled(true);
    kit::addSearchIcon(m_search);
    connect(m_search, &QLineEdit::textEdited, m_model, &AdmissionsModel::setSearch);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(metrics::space2);
    bar->addWidget(m_search, 1);
    QList<QPair<QString, QString>> filters{{QStringLiteral("All"), QString::fromLatin1(admissions::kAll)}};
    for (const admissions::StatusInfo& s : admissions::statuses())
        filters.append({s.label, s.key});
    for (const auto& [label, key] : filters) {
        QPushButton* b = kit::viewButton(card, QStringLiteral("admissionsFilter-") + key);
        b->setText(label);
        b->setProperty("status", key);
        connect(b, &QPushButton::clicked, m_model, [model = m_model, key] { model->setStatusFilter(key); });
        bar->addWidget(b);
        m_statusButtons.append(b);
    }
    card->body()->addLayout(bar);

    ApplicantTable::Spec spec;
    spec.key = [](const AdmissionApplication& a) {
        return a.id;
    };
    spec.name = [](const AdmissionApplication& a) {
        return a.childFullName;
    };
    spec.cell = kApplicantCells;
    spec.actions = applicantActions;
    m_applicantRows = new ApplicantTable({{QStringLiteral("Tracking ID"), 120},
                                          {QStringLiteral("Candidate Full Name"), 150},
                                          {QStringLiteral("Applied Class"), 90},
                                          {QStringLiteral("Parent / Guardian"), 150},
                                          {QStringLiteral("Payment"), 80, kit::TableColumn::Kind::Chip},
                                          {QStringLiteral("Status"), 110, kit::TableColumn::Kind::Chip},
                                          {QStringLiteral("Actions"), 190, kit::TableColumn::Kind::Actions}},
                                         spec, this);
    m_applicantTable = new kit::RecordTable(m_applicantRows);
    m_applicantTable->setObjectName(QStringLiteral("admissionsApplicantsTable"));
    m_applicantTable->setAccessibleName(QStringLiteral("Applicants"));
    connect(m_applicantRows, &kit::TableModel::actionTriggered, m_model,
            [model = m_model](const QString& action, const QString& id) {
                if (action == kLetter)
                    model->openLetter(id);
                else
                    model->openDossier(id);
            });
    connect(m_applicantTable, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() != ActionsColumn)
            m_model->openDossier(m_applicantRows->keyAt(index.row()));
    });
    m_applicantPanel = new kit::ListPanel(
        m_applicantTable,
        new EmptyState(QStringLiteral("No applicants found"), QString(), QStringLiteral("users")),
        admissions::applicantsLoadingText());
    m_applicantPanel->unavailableState()->setObjectName(QStringLiteral("admissionsApplicantsUnavailable"));
    connect(m_applicantPanel->pager(), &Pagination::pageChanged, m_model, &AdmissionsModel::setApplicantPage);
    connect(m_applicantPanel->pager(), &Pagination::pageSizeChanged, m_model,
            &AdmissionsModel::setApplicantPageSize);
    card->addWidget(m_applicantPanel);
    return card;
}

QWidget* AdmissionsScreen::shownState() const {
    return (m_model->state().view == View::Cycles ? m_cyclePanel : m_applicantPanel)->currentWidget();
}

void AdmissionsScreen::render() {
    const AdmissionsModel::State& s = m_model->state();
    m_frame->setRefreshing(s.cycles.loading || s.applications.loading || s.refreshing);
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.cycles.unavailableOffline ? QString() : s.cycles.error);
    m_frame->showState(kit::ScreenFrame::Shown::Content);

    kit::showViewButton(m_viewButtons[0], admissions::cyclesButtonText(int(s.cycles.items.size())),
                        s.view == View::Cycles);
    // "&" would otherwise mark a shortcut letter.
    QString applicants = admissions::applicantsButtonText(int(s.applications.items.size()));
    applicants.replace(QLatin1Char('&'), QLatin1String("&&"));
    kit::showViewButton(m_viewButtons[1], applicants, s.view == View::Applicants);
    m_viewButtons[1]->setEnabled(s.selected.has_value());
    m_views->setCurrentIndex(s.view == View::Cycles ? 0 : 1);

    m_cycleRows->setRows(s.cycles.page());
    m_cyclePanel->show(s.cycles);

    kit::setTextIfChanged(m_search, s.applications.search);
    const QString status = s.applications.filter(QLatin1String(AdmissionsModel::kStatusFilter));
    for (QPushButton* b : std::as_const(m_statusButtons)) {
        const QString key = b->property("status").toString();
        kit::showViewButton(b, b->text(),
                            key == status || (status.isEmpty() && key == QLatin1String(admissions::kAll)));
    }
    m_applicantRows->setRows(s.applications.page());
    m_applicantPanel->show(s.applications);
    m_dialogs->render();
}

} // namespace zentrova
