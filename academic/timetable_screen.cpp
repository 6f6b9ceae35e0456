#include "academic/timetable_screen.h"

#include "academic/timetable_slot_dialog.h"
#include "academic/timetable_slot_item.h"
#include "shell/kit/choices.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/screen_parts.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/loading_state.h"
#include "shell/widgets/page_header.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/icon_spin.h"
#include "shell/workspace/screen_registry.h"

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
constexpr int kTwoAcross = 560;
constexpr int kChoicesInOneRow = 860;

QString textOf(const QJsonObject& record, const char* field) {
    return record.value(QLatin1String(field)).toString();
}

QComboBox* choiceBox(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    // Long section names shrink with the window rather than widen the page.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    return box;
}

} // namespace

TimetableScreen::TimetableScreen(AppServices& services, QWidget* parent)
    : QWidget(parent)
    , m_model(new TimetableModel(services, this)) {
    setObjectName(QStringLiteral("zentrovaTimetable"));
    setAccessibleName(timetable::screenTitle());

    auto* page = new QWidget;
    QVBoxLayout* layout = kit::pageColumn(page);
    layout->addWidget(buildHeader());
    m_error = new ErrorBanner(page);
    layout->addWidget(m_error);
    layout->addWidget(buildChoices());
    m_loading = new LoadingState(timetable::loadingText());
    m_loading->setMinimumHeight(240);
    m_area = new PageStack;
    m_area->addWidget(buildGrid());
    m_area->addWidget(m_loading);
    layout->addWidget(m_area);
    layout->addStretch(1);

    kit::scrollPage(this, page);

    m_slotDialog = new TimetableSlotDialog(m_model, this);
    connect(m_model, &TimetableModel::changed, this, &TimetableScreen::render);
    render();
    m_model->start();
}

void TimetableScreen::registerIn(ScreenRegistry& registry, AppServices& services) {
    AppServices* s = &services;
    registry.add(QStringLiteral("timetable"),
                 [s](const ScreenContext& context) { return new TimetableScreen(*s, context.parent); });
}

QWidget* TimetableScreen::buildHeader() {
    m_header = new PageHeader(QStringLiteral("clock"), timetable::screenTitle());
    m_header->setSubtitle(timetable::screenSubtitle());
    m_refresh = kit::refreshButton(QStringLiteral("timetableRefresh"), QStringLiteral("Refresh timetable"),
                                   &m_refreshSpin);
    m_print = kit::actionButton(QStringLiteral("Print Schedule"), QStringLiteral("printer"),
                                QStringLiteral("timetablePrint"), false);
    m_add = kit::actionButton(QStringLiteral("Add Period Slot"), QStringLiteral("plus"),
                              QStringLiteral("timetableAdd"), false);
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
    for (QWidget* w : {static_cast<QWidget*>(m_refresh), static_cast<QWidget*>(m_print),
                       static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_save)})
        m_header->addAction(w);

    connect(m_refresh, &QPushButton::clicked, m_model, [model = m_model] { model->loadTimetable(); });
    connect(m_print, &QPushButton::clicked, this, &TimetableScreen::print);
    connect(m_add, &QPushButton::clicked, m_model, &TimetableModel::openSlotDialog);
    connect(m_save, &QPushButton::clicked, m_model, [model = m_model] { model->save(); });
    return m_header;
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
        Theme::setStyleClass(title, QStringLiteral("card-title"));
        column.count = new StatusChip(QString(), Tone::Info);
        column.count->setObjectName(QStringLiteral("periods"));
        auto* head = new QHBoxLayout;
        head->addWidget(title, 1);
        head->addWidget(column.count);
        column.card->body()->addLayout(head);
        column.empty = new QLabel(timetable::emptyDayText(day));
        column.empty->setObjectName(QStringLiteral("emptyDay"));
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

bool TimetableScreen::refreshSpinning() const {
    return m_refreshSpin->isSpinning();
}

QWidget* TimetableScreen::shownArea() const {
    return m_area->currentWidget();
}

QList<TimetableSlotItem*> TimetableScreen::slotItems(const QString& day) const {
    for (const DayColumn& c : m_days) {
        if (c.day == day)
            return c.items;
    }
    return {};
}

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
    m_refreshSpin->setSpinning(s.loading);
    m_refresh->setEnabled(!s.loading && s.choice.complete());
    m_add->setEnabled(m_model->canAddSlot());
    m_save->setBusy(s.saving);
    if (!s.saving) {
        choices::setButtonText(m_save, QLatin1Char(' ') + timetable::saveText(s.saved));
        m_save->setEnabled(m_model->canSave());
    }
    m_save->setAccessibleName(timetable::saveText(s.saved));
    m_error->setMessage(s.error);
    renderChoices(s);
    m_area->setCurrentIndex(s.loading ? 1 : 0);
    for (DayColumn& column : m_days)
        renderDay(column, s);
    m_slotDialog->render(s);
}

void TimetableScreen::renderChoices(const TimetableModel::State& s) {
    QList<choices::Entry> sections;
    for (const QJsonObject& section : s.sections)
        sections.append({textOf(section, "name"), textOf(section, "_id")});
    choices::setEntries(m_section, QString(), sections);
    choices::select(m_section, s.choice.section);
    QList<choices::Entry> arms;
    for (const QJsonObject& arm : m_model->offeredArms())
        arms.append({timetable::armLabel(arm), textOf(arm, "_id")});
    choices::setEntries(m_arm, QString(), arms);
    choices::select(m_arm, s.choice.classArm);
    m_arm->setEnabled(!arms.isEmpty());
    QList<choices::Entry> sessions;
    for (const QJsonObject& session : s.sessions)
        sessions.append({textOf(session, "session"), textOf(session, "_id")});
    choices::setEntries(m_session, QString(), sessions);
    choices::select(m_session, s.choice.session);
    QList<choices::Entry> terms;
    for (const QJsonObject& term : s.terms)
        terms.append({textOf(term, "term"), textOf(term, "_id")});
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
    if (shown == column.shown)
        return;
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
    if (!m_save->isBusy())
        choices::fitButtons({m_print, m_add, m_save}, kit::headerButtonRoom(width(), m_header, m_refresh));
}

void TimetableScreen::layoutChoices(bool force) {
    // Four label and choice pairs in a row, or two rows of two on a narrow screen.
    const int perRow = width() - 2 * metrics::pageMargin >= kChoicesInOneRow ? 4 : 2;
    if (perRow == m_choicesPerRow && !force)
        return;
    m_choicesPerRow = perRow;
    for (int i = 0; i < m_choiceWidgets.size(); ++i)
        m_choiceLayout->removeWidget(m_choiceWidgets[i]);
    for (int i = 0; i < m_choiceWidgets.size(); ++i) {
        const int pair = i / 2;
        m_choiceLayout->addWidget(m_choiceWidgets[i], pair / perRow, (pair % perRow) * 2 + i % 2);
    }
    for (int c = 0; c < 8; ++c)
        m_choiceLayout->setColumnStretch(c, c % 2 == 1 && c < perRow * 2 ? 1 : 0);
}

PrintDocument TimetableScreen::document() const {
    const TimetableSheet sheet = m_model->sheet();
    return PrintDocument::fromPainter([sheet](QPagedPaintDevice& device) { return sheet.paint(device); });
}

QString TimetableScreen::printToPdf(const QString& path) const {
    return document().writePdf(path, timetable::screenTitle());
}

void TimetableScreen::print() {
    printDocument(this, document(), timetable::screenTitle());
}

} // namespace zentrova
