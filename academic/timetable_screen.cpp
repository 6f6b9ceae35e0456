#include "academic/timetable_screen.h"

#include "academic/timetable_slot_dialog.h"
#include "academic/timetable_slot_item.h"
#include "core/writes/timetable.h"
#include "shell/kit/choices.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/pending_strip.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/status_chip.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// Widths of the grid at which another day column fits.
constexpr int kThreeAcross = 900;
// Like the other two limits, this is compared with the screen's width less the page margin on both
// sides, not with the window width.
constexpr int kTwoAcross = 560;
constexpr int kChoicesInOneRow = 1100; // term names carry their session

// The box is created without a parent; it gets one when its layout is placed in the card.
QComboBox* choiceBox(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    // Long section names shrink with the window rather than widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the size policy above, the width hint comes from these ten characters and not from the
    // longest entry.
    box->setMinimumContentsLength(10);
    return box;
}

} // namespace

TimetableScreen::TimetableScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_model(new TimetableModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("clock"), timetable::screenTitle(), this)) {
    setObjectName(QStringLiteral("zentrovaTimetable"));
    setAccessibleName(timetable::screenTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);

    buildHeader();
    m_frame->addBar(buildChoices());
    m_frame->setLoadingText(timetable::loadingText());
    m_frame->setContent(buildGrid());

    m_slotDialog = new TimetableSlotDialog(m_model, this);
    m_clashQuestion = new NoticeDialog(this);
    connect(m_clashQuestion, &NoticeDialog::confirmed, m_model, &TimetableModel::confirmSave);
    connect(m_clashQuestion, &NoticeDialog::dismissed, m_model, &TimetableModel::cancelSave);
    connect(m_model, &TimetableModel::changed, this, &TimetableScreen::render);
    render();
    m_model->start();
}

void TimetableScreen::buildHeader() {
    m_frame->setSubtitle(timetable::screenSubtitle());
    m_frame->setPendingStrip(new PendingStrip(m_model->services(), writes::timetableChanges(),
                                              QStringLiteral("the timetable"), m_frame));
    m_print = m_frame->addAction(QStringLiteral("Print Schedule"), QStringLiteral("printer"),
                                 QStringLiteral("timetablePrint"));
    m_add = m_frame->addAction(QStringLiteral("Add Period Slot"), QStringLiteral("plus"),
                               QStringLiteral("timetableAdd"));
    // A busy button: it spins while the timetable is sent, then says "Saved!".
    m_save = new BusyButton(QLatin1Char(' ') + timetable::saveText(false));
    m_save->setObjectName(QStringLiteral("timetableSave"));
    Theme::setStyleClass(m_save, QStringLiteral("primary"));
    const auto saveIcon = [save = m_save] {
        if (!save->isBusy())
            save->setIcon(Theme::icon(QStringLiteral("save"), Theme::tokens().onAccent));
    };
    saveIcon();
    connect(Theme::instance(), &Theme::changed, m_save, saveIcon);
    m_save->setCursor(Qt::PointingHandCursor);
    m_frame->addAction(m_save);
    m_frame->addRefresh(QStringLiteral("Refresh timetable"), QStringLiteral("timetableRefresh"));

    connect(m_frame, &kit::ScreenFrame::refreshRequested, m_model, [model = m_model] {
        model->loadTimetable();
        model->loadOthers();
    });
    connect(m_print, &QPushButton::clicked, this, &TimetableScreen::print);
    connect(m_add, &QPushButton::clicked, m_model, &TimetableModel::openSlotDialog);
    connect(m_save, &QPushButton::clicked, m_model, &TimetableModel::requestSave);
}

QWidget* TimetableScreen::buildChoices() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("timetableChoices"));
    m_section = choiceBox("timetableSection");
    m_arm = choiceBox("timetableArm");
    m_session = choiceBox("timetableSession");
    m_term = choiceBox("timetableTerm");
    m_choiceLayout = new QGridLayout;
    m_choiceLayout->setHorizontalSpacing(metrics::space3);
    m_choiceLayout->setVerticalSpacing(metrics::space3);
    const std::pair<const char*, QComboBox*> choices[] = {
        {"Section:", m_section}, {"Class Arm:", m_arm}, {"Session:", m_session}, {"Term:", m_term}};
    for (const auto& [text, box] : choices) {
        auto* label = new QLabel(QString::fromLatin1(text));
        Theme::setStyleClass(label, QStringLiteral("label"));
        label->setBuddy(box);
        QString name = QString::fromLatin1(text);
        name.chop(1);
        box->setAccessibleName(name);
        m_choiceWidgets << label << box;
    }
    card->body()->addLayout(m_choiceLayout);
    m_checked = new QLabel;
    m_checked->setObjectName(QStringLiteral("timetableClashCheck"));
    m_checked->setTextFormat(Qt::PlainText);
    m_checked->setWordWrap(true);
    Theme::setStyleClass(m_checked, QStringLiteral("caption"));
    card->addWidget(m_checked);
    layoutChoices(true);

    connect(m_section, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSection(m_section->itemData(i).toString()); });
    connect(m_arm, &QComboBox::activated, m_model,
            [this](int i) { m_model->setClassArm(m_arm->itemData(i).toString()); });
    connect(m_session, &QComboBox::activated, m_model,
            [this](int i) { m_model->setSession(m_session->itemData(i).toString()); });
    connect(m_term, &QComboBox::activated, m_model,
            [this](int i) { m_model->setTerm(m_term->itemData(i).toString()); });
    return card;
}

QWidget* TimetableScreen::buildGrid() {
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("timetableGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(metrics::cardGap);
    for (const QString& day : timetable::days()) {
        DayColumn column;
        column.day = day;
        column.card = new Card(m_grid);
        column.card->setObjectName(QStringLiteral("day-") + day);
        column.card->setAccessibleName(day);
        auto* title = new QLabel(day);
        title->setTextFormat(Qt::PlainText);
        Theme::setStyleClass(title, QStringLiteral("card-title"));
        column.count = new StatusChip(QString(), Tone::Info);
        column.count->setObjectName(QStringLiteral("periods"));
        auto* head = new QHBoxLayout;
        head->addWidget(title, 1);
        head->addWidget(column.count);
        column.card->body()->addLayout(head);
        column.empty = new QLabel(timetable::emptyDayText(day));
        column.empty->setObjectName(QStringLiteral("emptyDay"));
        column.empty->setTextFormat(Qt::PlainText);
        column.empty->setAlignment(Qt::AlignCenter);
        column.empty->setWordWrap(true);
        column.empty->setMinimumHeight(72);
        Theme::setStyleClass(column.empty, QStringLiteral("caption"));
        column.card->addWidget(column.empty);
        column.list = new QVBoxLayout;
        column.list->setSpacing(metrics::space2);
        column.card->body()->addLayout(column.list);
        column.card->body()->addStretch(1);
        m_days.append(column);
    }
    layoutDays(true);
    return m_grid;
}

PageHeader* TimetableScreen::header() const {
    return m_frame->header();
}

QPushButton* TimetableScreen::refreshButton() const {
    return m_frame->refreshButton();
}

bool TimetableScreen::refreshSpinning() const {
    return m_frame->refreshSpinning();
}

ErrorBanner* TimetableScreen::errorBanner() const {
    return m_frame->errorBanner();
}

QWidget* TimetableScreen::shownArea() const {
    return m_frame->shownArea();
}

// Matches the exact weekday name and returns an empty list for any other.
QList<TimetableSlotItem*> TimetableScreen::slotItems(const QString& day) const {
    for (const DayColumn& c : m_days) {
        if (c.day == day)
            return c.items;
    }
    return {};
}

// Gives null for a name that is not one of the weekdays, so callers with a free text must check.
QLabel* TimetableScreen::periodsLabel(const QString& day) const {
    for (const DayColumn& c : m_days) {
        if (c.day == day)
            return c.count;
    }
    return nullptr;
}

QLabel* TimetableScreen::emptyDayLabel(const QString& day) const {
    for (const DayColumn& c : m_days) {
        if (c.day == day)
            return c.empty;
    }
    return nullptr;
}

void TimetableScreen::render() {
    const TimetableModel::State& s = m_model->state();
    m_frame->setRefreshing(s.loading);
    m_frame->refreshButton()->setEnabled(!s.loading && s.choice.complete());
    m_frame->setOrigin(m_model->origin());
    m_frame->setNotice(m_model->notice());
    m_frame->setError(s.error);
    m_add->setEnabled(m_model->canAddSlot());
    m_save->setBusy(s.saving);
    if (!s.saving) {
        choices::setButtonText(m_save, QLatin1Char(' ') + timetable::saveText(s.saved));
        m_save->setEnabled(m_model->canSave());
    }
    m_save->setAccessibleName(timetable::saveText(s.saved));
    renderChoices(s);
    m_frame->showState(s.loading ? kit::ScreenFrame::Shown::Loading : kit::ScreenFrame::Shown::Content);
    for (DayColumn& column : m_days)
        renderDay(column, s);
    m_slotDialog->render(s);
    const bool checking = s.choice.complete() && !s.loading;
    m_checked->setVisible(checking);
    if (checking)
        m_checked->setText(m_model->clashCheckText());
    m_clashQuestion->showQuestionWhile(s.confirmingClashes, timetable::clashQuestionTitle(),
                                       timetable::clashQuestion(s.clashes, s.timeSlots),
                                       timetable::saveAnywayText());
}

// Each box gets its entries before its selection, because an id can only be selected once its
// entry is there. The arms come from the model already narrowed to the chosen section.
void TimetableScreen::renderChoices(const TimetableModel::State& s) {
    QList<choices::Entry> sections;
    for (const SectionRecord& section : s.sections)
        sections.append({section.name, section.id});
    choices::setEntries(m_section, QString(), sections);
    choices::select(m_section, s.choice.section);
    QList<choices::Entry> arms;
    for (const ClassArm& arm : m_model->offeredArms())
        arms.append({timetable::armLabel(arm), arm.id});
    choices::setEntries(m_arm, QString(), arms);
    choices::select(m_arm, s.choice.classArm);
    m_arm->setEnabled(!arms.isEmpty());
    QList<choices::Entry> sessions;
    for (const SessionRecord& session : s.sessions)
        sessions.append({session.session, session.id});
    choices::setEntries(m_session, QString(), sessions);
    choices::select(m_session, s.choice.session);
    // Terms of several sessions read alike; each names its session.
    QList<choices::Entry> terms;
    for (const TermRecord& term : s.terms)
        terms.append({records::termWithSession(term), term.id});
    choices::setEntries(m_term, QString(), terms);
    choices::select(m_term, s.choice.term);
}

void TimetableScreen::renderDay(DayColumn& column, const TimetableModel::State& s) {
    const QList<int> indices = timetable::daySlots(s.timeSlots, column.day);
    column.count->setText(timetable::periodsText(int(indices.size())));
    column.empty->setVisible(indices.isEmpty());
    QStringList shown;
    for (int i : indices)
        shown << QString::number(i) + u'|' + timetable::subjectOf(s.timeSlots[i]) + u'|' +
                     timetable::slotTimes(s.timeSlots[i]);
    if (shown != column.shown)
        rebuildDay(column, s, indices, shown);
    for (qsizetype k = 0; k < indices.size() && k < column.items.size(); ++k)
        column.items[k]->setClashes(m_model->clashReasons(indices[k]));
}

void TimetableScreen::rebuildDay(DayColumn& column, const TimetableModel::State& s, const QList<int>& indices,
                                 const QStringList& shown) {
    column.shown = shown;
    for (TimetableSlotItem* item : std::as_const(column.items)) {
        column.list->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    column.items.clear();
    for (int i : indices) {
        auto* item = new TimetableSlotItem(timetable::subjectOf(s.timeSlots[i]),
                                           timetable::slotTimes(s.timeSlots[i]), column.card);
        connect(item, &TimetableSlotItem::removeRequested, m_model,
                [model = m_model, i] { model->removeSlot(i); });
        column.list->addWidget(item);
        column.items.append(item);
    }
}

// Chooses one to three columns from the usable width: 900 gives three, 899 gives two and 559 gives
// one. Unless forced, it does nothing while the count stays the same, so most resize steps cost
// little.
void TimetableScreen::layoutDays(bool force) {
    const int w = width() - 2 * metrics::pageMargin;
    const int columns = w >= kThreeAcross ? 3 : w >= kTwoAcross ? 2 : 1;
    if (columns == m_columns && !force)
        return;
    m_columns = columns;
    QList<QWidget*> cards;
    for (const DayColumn& c : std::as_const(m_days))
        cards.append(c.card);
    kit::placeInColumns(m_gridLayout, cards, cards.size(), columns, 3);
}

void TimetableScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutDays(false);
    layoutChoices(false);
}

void TimetableScreen::layoutChoices(bool force) {
    // Four label and choice pairs in a row, or two rows of two on a narrow screen.
    const int perRow = width() - 2 * metrics::pageMargin >= kChoicesInOneRow ? 4 : 2;
    if (perRow == m_choicesPerRow && !force)
        return;
    m_choicesPerRow = perRow;
    // All widgets leave the layout before any is added again, or one could be held in two cells.
    // Removing does not delete them or change their parent.
    for (int i = 0; i < m_choiceWidgets.size(); ++i)
        m_choiceLayout->removeWidget(m_choiceWidgets[i]);
    for (int i = 0; i < m_choiceWidgets.size(); ++i) {
        // The Session box has index 5, so its pair is 2. Two to a row puts it in row 1, column 1;
        // four to a row puts it in row 0, column 5.
        const int pair = i / 2;
        m_choiceLayout->addWidget(m_choiceWidgets[i], pair / perRow, (pair % perRow) * 2 + i % 2);
    }
    // Covers all eight columns of the wide form each time. Only box columns in use stretch, and
    // with two pairs to a row columns 4 to 7 go back to 0, so they take no space left over from
    // the wide form.
    for (int c = 0; c < 8; ++c)
        m_choiceLayout->setColumnStretch(c, c % 2 == 1 && c < perRow * 2 ? 1 : 0);
}

// The sheet is captured by value, so painting uses the timetable as it was at this call even if
// the model changes before the pages are drawn.
PrintDocument TimetableScreen::document() const {
    const TimetableSheet sheet = m_model->sheet();
    return PrintDocument::fromPainter([sheet](QPagedPaintDevice& device) { return sheet.paint(device); });
}

QString TimetableScreen::printToPdf(const QString& path) const {
    return document().writePdf(path, timetable::screenTitle());
}

// Shares document() with printToPdf, so paper and PDF have the same layout.
void TimetableScreen::print() {
    printDocument(this, document(), timetable::screenTitle());
}

} // namespace zentrova
