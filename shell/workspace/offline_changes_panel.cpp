#include "shell/workspace/offline_changes_panel.h"

#include "shell/theme.h"
#include "shell/widgets/status_chip.h"
#include "shell/workspace/status_footer_model.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The changeRow, ruled and panelButton selectors match dynamic properties set in the code below,
// so the names must agree in both places. On focus a panel button gives up one pixel on each side:
// min-height goes from 28 to 26 and padding from 10 to 9.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaOfflineChanges { background: @surface@; border: 1px solid @border@; border-radius:"
    " 12px; }"
    "QFrame[changeRow=\"true\"] { background: transparent; border: none; }"
    "QFrame[changeRow=\"true\"][ruled=\"true\"] { border-top: 1px solid @border@; }"
    "QPushButton[panelButton=\"true\"] { min-height: 28px; padding: 0 10px; font-size:"
    " @fs-label@px; }"
    "QPushButton[panelButton=\"true\"]:focus { min-height: 26px; padding: 0 9px; }"));

constexpr int kMaxListHeight = 360;

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("panelButton", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

OfflineChangesPanel::OfflineChangesPanel(StatusFooterModel& model, QWidget* parent)
    : QFrame(parent)
    , m_model(model)
    , m_title(new QLabel(footer::panelTitle(), this))
    , m_syncNow(smallButton(QStringLiteral("Sync now"), this))
    , m_close(new QPushButton(this))
    , m_empty(new QLabel(footer::emptyPanelText(), this))
    , m_risk(new QLabel(this))
    , m_checking(new QLabel(this))
    , m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("zentrovaOfflineChanges"));
    setAccessibleName(footer::panelTitle());
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);

    Theme::setStyleClass(m_title, QStringLiteral("card-title"));
    Theme::setStyleClass(m_syncNow, QStringLiteral("primary"));
    Theme::setStyleClass(m_close, QStringLiteral("icon"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
    connect(m_close, &QPushButton::clicked, this, [this] { m_model.setPanelOpen(false); });
    connect(m_syncNow, &QPushButton::clicked, this, [this] { m_model.syncNow(); });

    auto* head = new QHBoxLayout;
    head->setContentsMargins(metrics::space4, metrics::space3, metrics::space2, metrics::space3);
    head->setSpacing(metrics::space2);
    head->addWidget(m_title, 1);
    head->addWidget(m_syncNow);
    head->addWidget(m_close);

    auto* rule = new QFrame(this);
    Theme::setStyleClass(rule, QStringLiteral("rule"));

    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(metrics::space5, metrics::space5, metrics::space5, metrics::space5);
    Theme::setStyleClass(m_empty, QStringLiteral("muted"));

    m_risk->setObjectName(QStringLiteral("zentrovaOfflineChangesRisk"));
    m_risk->setTextFormat(Qt::PlainText);
    m_risk->setWordWrap(true);
    m_risk->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_risk->setContentsMargins(metrics::space4, metrics::space2, metrics::space4, metrics::space2);
    Theme::setStyleClass(m_risk, QStringLiteral("error"));

    m_checking->setObjectName(QStringLiteral("zentrovaOfflineChangesChecking"));
    m_checking->setTextFormat(Qt::PlainText);
    m_checking->setWordWrap(true);
    m_checking->setContentsMargins(metrics::space4, metrics::space2, metrics::space4, metrics::space2);
    Theme::setStyleClass(m_checking, QStringLiteral("muted"));

    auto* list = new QWidget;
    m_rowLayout = new QVBoxLayout(list);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->addStretch();
    Theme::setStyleClass(m_scroll, QStringLiteral("plain"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, metrics::space1);
    layout->setSpacing(0);
    layout->addLayout(head);
    layout->addWidget(rule);
    layout->addWidget(m_checking);
    layout->addWidget(m_risk);
    layout->addWidget(m_empty);
    layout->addWidget(m_scroll);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    connect(&m_model, &StatusFooterModel::changed, this, &OfflineChangesPanel::render);
    connect(Theme::instance(), &Theme::changed, this, [this] {
        refreshLook();
        m_signature.clear();
        render();
    });
    refreshLook();
    render();
}

// Finds a button by the properties buildRow() put on the row and on the button. Returns null when
// the id has no row or the row has no button of that role, as with "retry" on a row that can only
// be discarded. Rebuilding replaces the buttons, so a result should not be kept across a render().
QPushButton* OfflineChangesPanel::rowButton(const QString& localId, const char* role) const {
    for (QFrame* row : m_rows) {
        if (row->property("localId").toString() != localId)
            continue;
        for (QPushButton* b : row->findChildren<QPushButton*>()) {
            if (b->property("rowRole").toString() == QLatin1String(role))
                return b;
        }
    }
    return nullptr;
}

QPushButton* OfflineChangesPanel::retryButton(const QString& localId) const {
    return rowButton(localId, "retry");
}

QPushButton* OfflineChangesPanel::discardButton(const QString& localId) const {
    return rowButton(localId, "discard");
}

// Builds one row without a parent; render() hands it over by inserting it into the layout. The
// buttons depend on the flags: canRetry gives "Try again" and "Discard", canDiscard alone gives a
// single "Discard" or "Dismiss", and neither gives no buttons.
QFrame* OfflineChangesPanel::buildRow(const ChangeRowView& row) {
    auto* frame = new QFrame;
    frame->setProperty("changeRow", true);
    frame->setProperty("localId", row.localId);
    frame->setAccessibleName(row.title + QStringLiteral(", ") + row.statusWord);

    auto* title = new QLabel(row.title, frame);
    title->setTextFormat(Qt::PlainText);
    QFont f = Theme::font(TextRole::Body);
    f.setWeight(QFont::Medium);
    title->setFont(f);
    auto* chip = new StatusChip(row.statusWord, row.tone, frame);
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space2);
    // The stretch factor gives the title the spare width and pushes the chip to the right edge.
    top->addWidget(title, 1);
    top->addWidget(chip);

    auto* detail = new QLabel(row.detail, frame);
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    Theme::setStyleClass(detail, QStringLiteral("caption"));

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(metrics::space4, metrics::space3, metrics::space4, metrics::space3);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(detail);

    if (!row.errorMessage.isEmpty()) {
        auto* error = new QLabel(row.errorMessage, frame);
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        Theme::setStyleClass(error, QStringLiteral("error"));
        layout->addWidget(error);
    }
    // Excludes canRetry because the block below adds its own discard button; a row with both flags
    // would otherwise get two.
    if (row.canDiscard && !row.canRetry) {
        const ThemeTokens& t = Theme::tokens();
        // A write already recorded is only dismissed from the list; a waiting one is thrown away.
        auto* discard =
            smallButton(row.sentAgain ? QStringLiteral(" Dismiss") : QStringLiteral(" Discard"), frame);
        discard->setProperty("rowRole", QStringLiteral("discard"));
        discard->setIcon(Theme::icon(row.sentAgain ? QStringLiteral("check") : QStringLiteral("trash-2"),
                                     row.sentAgain ? t.text : t.bad.text));
        discard->setIconSize(QSize(14, 14));
        // The button text starts with a blank that sets it off from the icon. It is trimmed here,
        // and the row's title is added so that equal buttons can be told apart: "Discard: " and
        // then the title.
        discard->setAccessibleName(discard->text().trimmed() + QStringLiteral(": ") + row.title);
        if (!row.sentAgain)
            Theme::setStyleClass(discard, QStringLiteral("destructive"));
        // The lambda needs its own copy of the id, since row refers to an element of the
        // FooterView that lives only as long as the render() call.
        const QString id = row.localId;
        connect(discard, &QPushButton::clicked, this, [this, id] { m_model.discard(id); });
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, metrics::space1, 0, 0);
        actions->addWidget(discard);
        actions->addStretch();
        layout->addLayout(actions);
    }
    if (row.canRetry) {
        const ThemeTokens& t = Theme::tokens();
        auto* retry = smallButton(QStringLiteral(" Try again"), frame);
        retry->setProperty("rowRole", QStringLiteral("retry"));
        retry->setIcon(Theme::icon(QStringLiteral("rotate-ccw"), t.text));
        auto* discard = smallButton(QStringLiteral(" Discard"), frame);
        discard->setProperty("rowRole", QStringLiteral("discard"));
        discard->setIcon(Theme::icon(QStringLiteral("trash-2"), t.bad.text));
        Theme::setStyleClass(discard, QStringLiteral("destructive"));
        for (QPushButton* b : {retry, discard}) {
            b->setIconSize(QSize(14, 14));
            b->setAccessibleName(b->text().trimmed() + QStringLiteral(": ") + row.title);
        }
        const QString id = row.localId;
        connect(retry, &QPushButton::clicked, this, [this, id] { m_model.retry(id); });
        connect(discard, &QPushButton::clicked, this, [this, id] { m_model.discard(id); });
        auto* actions = new QHBoxLayout;
        actions->setContentsMargins(0, metrics::space1, 0, 0);
        actions->setSpacing(metrics::space2);
        actions->addWidget(retry);
        actions->addWidget(discard);
        actions->addStretch();
        layout->addLayout(actions);
    }
    return frame;
}

void OfflineChangesPanel::render() {
    const FooterView v = m_model.view();
    m_syncNow->setEnabled(v.syncNowEnabled);
    m_risk->setText(v.riskTexts.join(QLatin1Char('\n')));
    m_risk->setVisible(!v.riskTexts.isEmpty());
    m_checking->setText(v.checkingText);
    m_checking->setVisible(!v.checkingText.isEmpty());
    m_empty->setVisible(v.rows.isEmpty());
    m_scroll->setVisible(!v.rows.isEmpty());

    QStringList signature;
    for (const ChangeRowView& r : v.rows)
        signature << r.localId << r.statusWord << r.errorMessage << r.detail << r.title;
    if (signature == m_signature && m_rows.size() == v.rows.size())
        return;
    m_signature = signature;
    // A row's own button may be what changed the queue: let its click finish before it goes.
    for (QFrame* row : std::as_const(m_rows)) {
        m_rowLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const ChangeRowView& r : v.rows) {
        QFrame* frame = buildRow(r);
        if (!m_rows.isEmpty())
            frame->setProperty("ruled", true);
        m_rowLayout->insertWidget(m_rowLayout->count() - 1, frame);
        m_rows.append(frame);
    }
    // As tall as the rows, up to a limit; then the list scrolls.
    QWidget* list = m_scroll->widget();
    const int listHeight =
        list->hasHeightForWidth() ? list->heightForWidth(kWidth - 2) : list->sizeHint().height();
    m_scroll->setFixedHeight(std::min(kMaxListHeight, listHeight));
    adjustSize();
}

void OfflineChangesPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_model.setPanelOpen(false);
        // Returning without the base call leaves the event accepted, so Escape does not go on to
        // the parent widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

// Covers only the parts that outlive a render: the close icon and the shadow. Row colours are
// handled by rebuilding the rows.
void OfflineChangesPanel::refreshLook() {
    const ThemeTokens& t = Theme::tokens();

    m_close->setIcon(Theme::icon(QStringLiteral("x"), t.textMuted));
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
        shadow->setColor(t.shadow);
}

} // namespace zentrova
