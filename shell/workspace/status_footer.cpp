#include "shell/workspace/status_footer.h"

#include "shell/theme.h"
#include "shell/widgets/icon_spin.h"
#include "shell/workspace/offline_changes_panel.h"
#include "shell/workspace/pulse_dot.h"
#include "shell/workspace/status_footer_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zentrova {

namespace {

// The offline, tone and highlight selectors read dynamic properties that render sets. On focus,
// the 2 px border plus 6 px padding equals the usual 8 px padding, so the text does not shift
// sideways.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaStatusFooter { background: @surface@; border: none; border-top: 1px solid @border@; }"
    "#zentrovaStatusFooter QLabel { font-size: @fs-caption@px; }"
    "#zentrovaFooterConnection { color: @good@; font-weight: 500; }"
    "#zentrovaFooterConnection[offline=\"true\"] { color: @waiting@; }"
    "QLabel[footerMuted=\"true\"] { color: @text-muted@; }"
    "QFrame[footerSeparator=\"true\"] { background: @border@; }"
    "QPushButton[footerButton=\"true\"] { background: transparent; border: none; border-radius:"
    " 6px; min-height: 22px; max-height: 22px; padding: 0 8px; font-size: @fs-caption@px;"
    " font-weight: 500; color: @text-muted@; }"
    "QPushButton[footerButton=\"true\"]:hover { background: @surface-muted@; }"
    "QPushButton[footerButton=\"true\"]:focus { border: 2px solid @accent@; padding: 0 6px; }"
    "QPushButton[footerButton=\"true\"][tone=\"good\"] { color: @good@; }"
    "QPushButton[footerButton=\"true\"][tone=\"waiting\"] { color: @waiting@; }"
    "QPushButton[footerButton=\"true\"][tone=\"bad\"] { color: @bad@; }"
    "QPushButton[footerButton=\"true\"][highlight=\"true\"] { color: @accent@; }"));

constexpr int kIcon = 14;

QFrame* separator(QWidget* parent) {
    auto* s = new QFrame(parent);
    s->setProperty("footerSeparator", true);
    s->setFixedSize(1, 14);
    return s;
}

QPushButton* footerButton(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setProperty("footerButton", true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Members are initialised in the order the header declares them. m_updateSpin takes m_update, so
// the button has to stay declared before it. Both dots start without a colour function and get one
// from refreshLook.
StatusFooter::StatusFooter(AppServices& services, UpdaterStore* updater, QWidget* parent)
    : QFrame(parent)
    , m_model(new StatusFooterModel(services, updater, this))
    , m_connectionDot(new PulseDot({}, 7, this))
    , m_connection(new QLabel(this))
    , m_api(new QLabel(this))
    , m_lastSync(new QLabel(this))
    , m_changes(footerButton(this))
    , m_changesDot(new PulseDot({}, 7, this))
    , m_update(footerButton(this))
    , m_updateSpin(new IconSpin(m_update, QString(), kIcon, [](const ThemeTokens& t) { return t.accent; })) {
    setObjectName(QStringLiteral("zentrovaStatusFooter"));
    setAccessibleName(QStringLiteral("Status"));
    setFixedHeight(metrics::footerHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_connection->setObjectName(QStringLiteral("zentrovaFooterConnection"));
    // QLabel would otherwise guess the format and could render text that looks like markup.
    for (QLabel* l : {m_connection, m_api, m_lastSync})
        l->setTextFormat(Qt::PlainText);
    m_api->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_api->setProperty("footerMuted", true);
    m_lastSync->setProperty("footerMuted", true);

    m_changes->setObjectName(QStringLiteral("zentrovaFooterChanges"));
    m_changes->setToolTip(footer::changesTooltip());
    connect(m_changes, &QPushButton::clicked, m_model, &StatusFooterModel::togglePanel);
    m_update->setObjectName(QStringLiteral("zentrovaFooterUpdate"));
    connect(m_update, &QPushButton::clicked, m_model, [this] { m_model->runUpdateAction(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::space3, 1, metrics::space2, 0); // the top rule
    layout->setSpacing(metrics::space2);
    layout->addWidget(m_connectionDot);
    layout->addWidget(m_connection);
    layout->addWidget(separator(this));
    layout->addWidget(m_api);
    layout->addWidget(separator(this));
    layout->addWidget(m_lastSync);
    layout->addStretch(1);
    layout->addWidget(m_changesDot);
    layout->addWidget(m_changes);
    layout->addWidget(separator(this));
    layout->addWidget(m_update);

    connect(m_model, &StatusFooterModel::changed, this, &StatusFooter::render);
    connect(Theme::instance(), &Theme::changed, this, &StatusFooter::refreshLook);
    // The offline property is still unset and reads as false, so the connection dot starts in the
    // good colour; render then applies the real state.
    refreshLook();
    render();
}

// The panel holds a reference to the model, a child that is deleted after this body has run, so
// the panel has to go first. If the window has already deleted the panel, the QPointer is null and
// the delete does nothing.
StatusFooter::~StatusFooter() {
    // The panel lives in the window, not in the footer.
    delete m_panel;
}

void StatusFooter::showChanges(const ChangeFilter& filter) {
    m_model->showChanges(filter);
}

OfflineChangesPanel* StatusFooter::panel() const {
    return m_panel;
}

bool StatusFooter::changesPulsing() const {
    // isVisibleTo(this) ignores whether the footer itself is on screen, so the answer is the same
    // before the window is shown.
    return m_changesDot->isPulsing() && m_changesDot->isVisibleTo(this);
}

bool StatusFooter::updateSpinning() const {
    return m_updateSpin->isSpinning();
}

void StatusFooter::render() {
    const FooterView v = m_model->view();
    m_connection->setText(v.connectionText);
    // An unset property reads as false. On a first render with offline false the values would look
    // equal, so the isValid test makes sure the property is written once. Later renders skip the
    // restyling unless the state flips.
    if (m_connection->property("offline").toBool() != v.offline ||
        !m_connection->property("offline").isValid()) {
        Theme::setStyleProperty(m_connection, "offline", v.offline);
        // The dot's colour function holds a copy of the old state and has to be replaced.
        refreshLook();
    }
    m_api->setText(v.apiText);
    m_lastSync->setText(v.lastSyncText);

    m_changes->setText(v.changes.text);
    m_changes->setAccessibleName(v.changes.text);
    if (m_changes->property("tone").toString() != toneName(v.changes.tone))
        Theme::setStyleProperty(m_changes, "tone", toneName(v.changes.tone));
    m_changesDot->setVisible(v.changes.pulsing);
    m_changesDot->setPulsing(v.changes.pulsing);

    m_update->setText(v.update.text);
    m_update->setToolTip(v.update.tooltip);
    m_update->setAccessibleName(v.update.text);
    m_updateSpin->setIconName(v.update.icon);
    m_updateSpin->setSpinning(v.update.spinning);
    // The accent colour follows the icon: it applies whenever the view names one.
    Theme::setStyleProperty(m_update, "highlight", !v.update.icon.isEmpty());

    if (m_model->isPanelOpen()) {
        if (m_panel && m_panelHost != window()) {
            // m_panel is a QPointer and turns null here, so the next block builds a new panel in
            // the new window.
            delete m_panel; // the footer moved to another window
        }
        if (!m_panel) {
            // Takes the filter off the previous window before m_panelHost is overwritten and that
            // window can no longer be reached. If it is already gone, the pointer is null.
            if (m_panelHost)
                m_panelHost->removeEventFilter(this);
            m_panelHost = window();
            m_panel = new OfflineChangesPanel(*m_model, m_panelHost);
            m_panelHost->installEventFilter(this);
        }
        // The content is filled in before placing, because placePanel takes the panel's size from
        // it.
        m_panel->render();
        placePanel();
        // Raising and focusing happen only on opening; a later model change must not pull the
        // focus away from a control inside the panel.
        if (!m_panel->isVisible()) {
            m_panel->show();
            m_panel->raise();
            m_panel->setFocus(Qt::OtherFocusReason);
        }
    } else if (m_panel && m_panel->isVisible()) {
        // The panel is hidden, not deleted, so the next opening in the same window reuses it. The
        // focus goes back to the button that toggles it.
        m_panel->hide();
        m_changes->setFocus(Qt::OtherFocusReason);
    }
}

void StatusFooter::placePanel() {
    if (!m_panel || !m_panelHost)
        return;
    // The position is worked out from the panel's size, so the size is settled first.
    m_panel->adjustSize();
    const QPoint footerTopRight = mapTo(m_panelHost, QPoint(width(), 0));
    // The panel's bottom right corner is tied to the footer's top right. If that is at (1000,
    // 700), a panel of 300 by 200 goes to x 700 - space3 and y 500 - space2. In a small window the
    // lower bound keeps its top left corner inside, and it may then cover the footer.
    const int x = std::max(metrics::space2, footerTopRight.x() - m_panel->width() - metrics::space3);
    const int y = std::max(metrics::space2, footerTopRight.y() - m_panel->height() - metrics::space2);
    m_panel->move(x, y);
}

bool StatusFooter::eventFilter(QObject* watched, QEvent* event) {
    // Both events can move the footer or change its width. They are watched, not consumed: the
    // base class call lets the window handle them as usual.
    if (watched == m_panelHost && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placePanel();
    return QFrame::eventFilter(watched, event);
}

void StatusFooter::refreshLook() {
    const bool offline = m_connection->property("offline").toBool();
    // The function is kept and called at later paints, so it captures the flag by value; this is
    // why render calls refreshLook again when the flag flips.
    m_connectionDot->setColour(
        [offline](const ThemeTokens& tk) { return offline ? tk.waiting.text : tk.good.text; });
    m_changesDot->setColour([](const ThemeTokens& tk) { return tk.waiting.text; });
}

} // namespace zentrova
