#include "shell/workspace/header.h"

#include "core/app_services.h"
#include "shell/theme.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/icon_spin.h"
#include "shell/workspace/eliding_label.h"
#include "shell/workspace/fresh_style.h"
#include "shell/workspace/header_model.h"
#include "shell/workspace/pulse_dot.h"
#include "shell/workspace/user_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// Both connection tones are in the sheet, chosen by the badge's "offline" property, so that going offline
// re-styles the badge alone.
const StyleRules kStyle(QStringLiteral(
    "#zentrovaHeader { background: @surface@; border: none; border-bottom: 1px solid @border@; }"
    "#zentrovaHeaderLogo { background: transparent; border: none; padding: 0; min-height: 0; }"
    "#zentrovaHeaderLogo:focus { border: 2px solid @accent@; border-radius: 6px; }"
    "#zentrovaHeaderDivider { background: @border@; }"
    "#zentrovaHeaderSearch { background: @surface-muted@; border: 1px solid @border@;"
    " border-radius: 8px; padding: 0; text-align: left; min-height: 0; }"
    "#zentrovaHeaderSearch:hover { border-color: @text-muted@; }"
    "#zentrovaHeaderSearch:focus { border: 2px solid @accent@; }"
    "#zentrovaHeaderSearchText { color: @text-muted@; }"
    "#zentrovaHeaderSearchHint { color: @text-muted@; background: @surface@; border: 1px solid"
    " @border@; border-radius: 4px; padding: 1px 6px; font-size: @fs-caption@px; font-weight:"
    " 500; }"
    "QPushButton[quickAction=\"true\"] { min-height: 30px; padding: 0 12px; font-size:"
    " @fs-label@px; }"
    "QPushButton[quickAction=\"true\"]:focus { min-height: 28px; padding: 0 11px; }"
    "#zentrovaConnectionBadge { background: @good-bg@; border-radius: 15px; }"
    "#zentrovaConnectionBadge[offline=\"true\"] { background: @waiting-bg@; }"
    "#zentrovaConnectionText { color: @good@; font-size: @fs-label@px; font-weight: 500; }"
    "#zentrovaConnectionBadge[offline=\"true\"] #zentrovaConnectionText { color: @waiting@; }"
    "#zentrovaQueuePill { color: @surface@; background: @waiting@; border-radius: 9px; padding: 0"
    " 6px; font-size: @fs-caption@px; font-weight: 600; min-height: 18px; max-height: 18px; }"
    "#zentrovaHeaderUser { color: @accent@; background: @accent-soft@; border: none;"
    " border-radius: 17px; padding: 0; min-height: 0; font-size: @fs-label@px; font-weight: 600; }"
    "#zentrovaHeaderUser:hover { background: @border@; }"
    "#zentrovaHeaderUser:focus { border: 2px solid @accent@; }"));

constexpr int kLogoHeight = 28;
constexpr int kCompactBelow = 1200; // header width
constexpr int kSearchWidth = 340;
// Twice the 17 pixel radius in the sheet, which makes the button a circle.
constexpr int kAvatar = 34;

// The button has no text, so the tooltip doubles as its accessible name. The sync button passes an
// empty string, and render fills in both later.
QPushButton* iconButton(const QString& tooltip, QWidget* parent) {
    auto* b = new QPushButton(parent);
    setFreshStyleClass(b, QStringLiteral("icon"));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(metrics::iconMedium - 2, metrics::iconMedium - 2));
    return b;
}

// Handed over as a function of the tokens, not as a colour, so that the colour can be looked up
// again under another theme.
QColor mutedColour(const ThemeTokens& t) {
    return t.textMuted;
}

} // namespace

// Members are initialised in the order of their declaration, so m_sync has to be declared before
// m_syncSpin and m_syncDot, which receive it here.
Header::Header(AppServices& services, QWidget* parent)
    : QFrame(parent)
    , m_services(services)
    , m_model(new HeaderModel(services, this))
    , m_logo(new QPushButton(this))
    , m_building(new IconLabel(QStringLiteral("building-2"), metrics::iconSmall, mutedColour, this))
    , m_schoolName(new ElidingLabel(this))
    , m_period(new ElidingLabel(this))
    , m_addStudent(new QPushButton(QStringLiteral("+ Student"), this))
    , m_addFee(new QPushButton(QStringLiteral("+ Fee Payment"), this))
    , m_sync(iconButton(QString(), this))
    , m_syncSpin(new IconSpin(m_sync, QStringLiteral("refresh-cw"), metrics::iconMedium - 2, mutedColour))
    , m_syncDot(new PulseDot([](const ThemeTokens& t) { return t.waiting.text; }, 7, m_sync))
    , m_bell(iconButton(QStringLiteral("Campus Notifications"), this))
    , m_user(new QPushButton(this))
    , m_menu(new UserMenu(this)) {
    setObjectName(QStringLiteral("zentrovaHeader"));
    setAccessibleName(QStringLiteral("Header"));
    setFixedHeight(metrics::headerHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_logo->setObjectName(QStringLiteral("zentrovaHeaderLogo"));
    m_logo->setAccessibleName(QStringLiteral("Zentrova — open the dashboard"));
    m_logo->setToolTip(QStringLiteral("School Dashboard"));
    m_logo->setCursor(Qt::PointingHandCursor);
    m_logo->setFlat(true);
    connect(m_logo, &QPushButton::clicked, m_model, &HeaderModel::openDashboard);

    QFont nameFont = Theme::font(TextRole::Body);
    nameFont.setWeight(QFont::DemiBold);
    m_schoolName->setFont(nameFont);
    setFreshStyleClass(m_period, QStringLiteral("caption"));
    auto* school = new QVBoxLayout;
    school->setContentsMargins(0, 0, 0, 0);
    school->setSpacing(0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    nameRow->addWidget(m_building);
    nameRow->addWidget(m_schoolName);
    nameRow->addStretch();
    // The stretches above and below centre the school's name and period line together. When render
    // hides an empty period line, the name alone moves to the middle.
    school->addStretch();
    school->addLayout(nameRow);
    school->addWidget(m_period);
    school->addStretch();

    for (QPushButton* b : {m_addStudent, m_addFee}) {
        b->setCursor(Qt::PointingHandCursor);
        // The sheet selects the two quick action buttons by this property, not by object name, so
        // one rule serves both.
        b->setProperty("quickAction", true);
    }
    connect(m_addStudent, &QPushButton::clicked, m_model, &HeaderModel::openAddStudent);
    connect(m_addFee, &QPushButton::clicked, m_model, &HeaderModel::openAddFeePayment);

    m_sync->setObjectName(QStringLiteral("zentrovaHeaderSync"));
    // The dot is a child of the sync button and sits in no layout; its position is set by hand.
    m_syncDot->move(19, 3);
    connect(m_sync, &QPushButton::clicked, m_model, [this] { m_model->manualSync(); });

    m_bell->setObjectName(QStringLiteral("zentrovaHeaderNotifications"));
    connect(m_bell, &QPushButton::clicked, m_model, &HeaderModel::openNotifications);

    m_user->setObjectName(QStringLiteral("zentrovaHeaderUser"));
    m_user->setFixedSize(kAvatar, kAvatar);
    m_user->setCursor(Qt::PointingHandCursor);
    m_user->setToolTip(QStringLiteral("Account"));
    connect(m_user, &QPushButton::clicked, this, [this] {
        if (m_menu->isVisible())
            m_menu->hide();
        else
            m_menu->popupBelow(m_user);
    });
    connect(m_menu, &UserMenu::settingsChosen, m_model, &HeaderModel::openSettings);
    connect(m_menu, &UserMenu::signOutChosen, m_model, [this] { m_model->signOut(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics::space4, 0, metrics::space4, 1); // the bottom rule
    layout->setSpacing(metrics::space3);
    layout->addWidget(m_logo);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("zentrovaHeaderDivider"));
    divider->setFixedSize(1, 28);
    layout->addWidget(divider);
    layout->addLayout(school);
    // The call also creates the search widgets. Its stretch of 3 against the spacer's 1 favours
    // the box when there is width to spare, until it reaches its maximum and the rest goes to the
    // spacer.
    layout->addWidget(buildSearchBox(), 3);
    layout->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(metrics::space2);
    actions->addWidget(m_addStudent);
    actions->addWidget(m_addFee);
    actions->addSpacing(metrics::space1);
    // buildBadge creates m_badge and its children, which render and refreshIcons use without a
    // null check. Both may therefore run just after this point.
    actions->addWidget(buildBadge());
    actions->addSpacing(metrics::space1);
    actions->addWidget(m_sync);
    actions->addWidget(m_bell);
    actions->addSpacing(metrics::space1);
    actions->addWidget(m_user);
    layout->addLayout(actions);

    connect(m_model, &HeaderModel::changed, this, &Header::render);
    connect(Theme::instance(), &Theme::changed, this, &Header::refreshIcons);
    // Gives the logo and the bell their first icons. The first render then finds no "offline"
    // value on the badge, sets it and refreshes the icons again to match.
    refreshIcons();
    render();
}

// Looks like a search field but is a button: a click opens the command palette, where the typing
// takes place.
QWidget* Header::buildSearchBox() {
    m_search = new QPushButton(this);
    m_search->setObjectName(QStringLiteral("zentrovaHeaderSearch"));
    m_search->setAccessibleName(header::searchPlaceholder());
    m_search->setAccessibleDescription(
        QStringLiteral("Opens the command palette (%1)").arg(header::searchShortcutHint()));
    m_search->setCursor(Qt::PointingHandCursor);
    // Gives up width first on narrow windows: the placeholder shortens, the icon and key hint stay.
    m_search->setFixedHeight(metrics::controlHeight);
    m_search->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The box can shrink from 340 down to 180 pixels. Inside it the text alone has a stretch, and
    // as an eliding label it can shrink, so it absorbs the loss.
    m_search->setMinimumWidth(180);
    m_search->setMaximumWidth(kSearchWidth);
    m_searchIcon = new IconLabel(QStringLiteral("search"), metrics::iconSmall, mutedColour, m_search);
    m_searchText = new ElidingLabel(m_search);
    m_searchText->setFullText(header::searchPlaceholder());
    m_searchText->setShortText(QStringLiteral("Search..."));
    m_searchText->setObjectName(QStringLiteral("zentrovaHeaderSearchText"));
    m_searchHint = new QLabel(header::searchShortcutHint(), m_search);
    m_searchHint->setObjectName(QStringLiteral("zentrovaHeaderSearchHint"));
    // Clicks on the icon, text or key hint have to reach the button beneath them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_searchIcon, m_searchText, m_searchHint})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(m_search);
    row->setContentsMargins(metrics::space3, 0, metrics::space2, 0);
    row->setSpacing(metrics::space2);
    row->addWidget(m_searchIcon);
    row->addWidget(m_searchText, 1);
    row->addWidget(m_searchHint);
    connect(m_search, &QPushButton::clicked, m_model, &HeaderModel::openPalette);
    return m_search;
}

QFrame* Header::buildBadge() {
    m_badge = new QFrame(this);
    m_badge->setObjectName(QStringLiteral("zentrovaConnectionBadge"));
    // Half of 30 is the 15 pixel radius in the sheet, which gives the badge fully round ends.
    m_badge->setFixedHeight(30);
    // No colour function is given yet; refreshIcons sets one before the constructor ends.
    m_badgeIcon = new IconLabel(QStringLiteral("wifi"), 14, {}, m_badge);
    m_badgeDot = new PulseDot([](const ThemeTokens& t) { return t.good.text; }, 7, m_badge);
    m_badgeText = new QLabel(m_badge);
    m_badgeText->setObjectName(QStringLiteral("zentrovaConnectionText"));
    m_pill = new QLabel(m_badge);
    m_pill->setObjectName(QStringLiteral("zentrovaQueuePill"));
    m_pill->setAlignment(Qt::AlignCenter);
    // A one-digit text would otherwise make the pill narrower than it is high.
    m_pill->setMinimumWidth(20);
    auto* row = new QHBoxLayout(m_badge);
    row->setContentsMargins(metrics::space2, 0, metrics::space3, 0);
    row->setSpacing(6);
    row->addWidget(m_badgeDot);
    row->addWidget(m_badgeIcon);
    row->addWidget(m_badgeText);
    row->addWidget(m_pill);
    return m_badge;
}

bool Header::syncDotShown() const {
    // isVisibleTo tells whether the dot would show if the button did. isVisible would report false
    // whenever the header itself is not on screen.
    return m_syncDot->isVisibleTo(m_sync);
}

bool Header::syncSpinning() const {
    return m_syncSpin->isSpinning();
}

// Applies the whole view each time, whatever part of it changed, so it can be called repeatedly.
// Steps that would cost a new styling are guarded: setShown and the "offline" check act just on a
// difference.
void Header::render() {
    const HeaderView v = m_model->view();
    m_schoolName->setFullText(v.schoolName);
    m_period->setFullText(v.periodLine);
    setShown(m_period, !v.periodLine.isEmpty());
    setShown(m_addStudent, v.showAddStudent);
    setShown(m_addFee, v.showAddFeePayment);

    // An unset property reads as false, the same as online. Without the validity check, a header
    // that starts online would never get the property set. It has to be set before refreshIcons,
    // which reads it back.
    if (m_badge->property("offline").toBool() != v.offline || !m_badge->property("offline").isValid()) {
        setFreshStyleProperty(m_badge, "offline", v.offline);
        refreshIcons();
    }
    m_badgeText->setText(v.connectionText);
    m_badge->setToolTip(v.connectionTooltip);
    m_badge->setAccessibleName(v.connectionText);
    m_badge->setAccessibleDescription(v.connectionTooltip);
    setShown(m_badgeDot, !v.offline);
    // The dot is hidden when offline, so its animation is stopped as well.
    m_badgeDot->setPulsing(!v.offline);
    m_pill->setText(v.queuePill);
    setShown(m_pill, !v.queuePill.isEmpty());
    // The pill's text alone says little to a screen reader: "3" is announced as "3 queued". An
    // empty pill gets no name.
    m_pill->setAccessibleName(v.queuePill.isEmpty() ? QString() : v.queuePill + QStringLiteral(" queued"));

    m_sync->setToolTip(v.syncTooltip);
    m_sync->setAccessibleName(QStringLiteral("Sync"));
    m_sync->setAccessibleDescription(v.syncTooltip);
    m_sync->setEnabled(v.syncEnabled);
    m_syncSpin->setSpinning(v.syncSpinning);
    setShown(m_syncDot, v.syncDot);

    m_user->setText(v.initials);
    m_user->setAccessibleName(QStringLiteral("Account: ") + v.menuName);
    m_menu->setUser(v.menuName, v.menuEmail, v.menuRole);
}

// Serves both theme changes and connection changes. It reads the connection from the badge's
// property instead of the model, so the icon always agrees with the colours the sheet has chosen.
void Header::refreshIcons() {
    const bool offline = m_badge->property("offline").toBool();
    refreshLogo();
    m_bell->setIcon(Theme::icon(QStringLiteral("bell"), Theme::tokens().textMuted));
    m_badgeIcon->setIconName(offline ? QStringLiteral("wifi-off") : QStringLiteral("wifi"));
    // `offline` is captured by value because the function can be called after this method has
    // returned.
    m_badgeIcon->setColour(
        [offline](const ThemeTokens& tk) { return offline ? tk.waiting.text : tk.good.text; });
}

void Header::refreshLogo() {
    // On narrow windows the mark alone leaves the room to the school's name.
    const bool dark = Theme::tokens().dark;
    // Compact wins over the theme: a narrow header shows the mark in dark and light alike, and the
    // theme decides just between the two wide logos.
    const QString logo = m_compact ? QStringLiteral(":/logos/logo-mark.svg")
                         : dark    ? QStringLiteral(":/logos/logo-dark.svg")
                                   : QStringLiteral(":/logos/logo-light.svg");
    const QPixmap pixmap = Theme::svgPixmap(logo, kLogoHeight, devicePixelRatioF());
    m_logo->setIcon(QIcon(pixmap));
    // The pixmap is drawn for the screen's pixel ratio, while widget sizes are in logical pixels.
    // A pixmap 56 pixels high with a ratio of 2 counts as 28 here.
    m_logo->setIconSize(pixmap.deviceIndependentSize().toSize());
    // The 4 extra pixels leave 2 on each side, the width of the focus border in the sheet.
    m_logo->setFixedSize(pixmap.deviceIndependentSize().toSize() + QSize(4, 4));
}

void Header::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const bool compact = width() < kCompactBelow;
    // A width of 1200 still counts as wide, 1199 as compact. The logo is rendered again just when
    // that limit is crossed, not at each step of a window being dragged.
    if (compact != m_compact) {
        m_compact = compact;
        refreshLogo();
    }
}

} // namespace zentrova
