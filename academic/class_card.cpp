#include "academic/class_card.h"

#include "core/records/fields.h"
#include "shell/theme.h"
#include "shell/widgets/icon_spin.h"
#include "shell/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// Names and codes come from records, so the format is fixed to plain text: Qt's default, AutoText,
// would render a value such as "<b>Gold</b>" as markup. An empty style class leaves the label
// without one.
QLabel* plain(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

// The button shows an icon and no text, so the tip doubles as its accessible name until setArm()
// replaces that with one naming the arm. The colour is a function of the theme tokens, not a fixed
// value.
QPushButton* iconButton(const QString& icon, const QString& tip, IconSpin::ColourOf colour, QWidget* parent) {
    auto* b = new QPushButton(parent);
    Theme::setStyleClass(b, QStringLiteral("icon"));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    new IconSpin(b, icon, metrics::iconSmall, std::move(colour));
    return b;
}

} // namespace

// The three button pointers have no default in the class and are assigned further down, so nothing
// may touch them before that point.
ClassCard::ClassCard(QWidget* parent)
    : Card(parent)
    , m_section(plain(QStringLiteral("caption"), this))
    , m_title(plain(QString(), this))
    , m_status(new StatusChip(QString(), Tone::Good, this)) {
    setProperty("classCard", true);
    QFont caps = Theme::font(TextRole::Caption);
    // AllUppercase changes only how the text is drawn. text() still returns the section name as it
    // was set, which setArm() relies on for the accessible description.
    caps.setCapitalization(QFont::AllUppercase);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caps.setWeight(QFont::DemiBold);
    m_section->setFont(caps);
    m_section->setObjectName(QStringLiteral("armSection"));
    QFont title = Theme::font(TextRole::PageTitle);
    title.setWeight(QFont::Bold);
    m_title->setFont(title);
    m_title->setObjectName(QStringLiteral("armTitle"));
    m_title->setWordWrap(true);

    auto* panel = new QFrame(this);
    panel->setProperty("armPanel", true);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(metrics::space3, metrics::space2 + 2, metrics::space3, metrics::space2 + 2);
    grid->setHorizontalSpacing(metrics::space3);
    grid->setVerticalSpacing(6);
    auto* masterLabel = plain(QStringLiteral("label"), panel);
    masterLabel->setText(QStringLiteral("Form Master:"));
    auto* creatorLabel = plain(QStringLiteral("label"), panel);
    creatorLabel->setText(QStringLiteral("Created By:"));
    m_formMaster = plain(QString(), panel);
    m_formMaster->setObjectName(QStringLiteral("armFormMaster"));
    m_createdBy = plain(QString(), panel);
    m_createdBy->setObjectName(QStringLiteral("armCreatedBy"));
    QFont strong = Theme::font(TextRole::Body);
    strong.setWeight(QFont::Medium);
    m_formMaster->setFont(strong);
    for (QLabel* value : {m_formMaster, m_createdBy}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    grid->addWidget(masterLabel, 0, 0);
    grid->addWidget(m_formMaster, 0, 1);
    grid->addWidget(creatorLabel, 1, 0);
    grid->addWidget(m_createdBy, 1, 1);
    // The value column takes the spare width, so the two captions keep their natural size.
    grid->setColumnStretch(1, 1);

    m_master = new QPushButton(QStringLiteral(" Master"), this);
    m_master->setObjectName(QStringLiteral("armMaster"));
    m_master->setToolTip(QStringLiteral("Assign Form Master"));
    m_master->setAccessibleName(QStringLiteral("Assign Form Master"));
    m_master->setCursor(Qt::PointingHandCursor);
    new IconSpin(m_master, QStringLiteral("user-check"), metrics::iconSmall,
                 [](const ThemeTokens& t) { return t.accent; });
    m_edit = iconButton(
        QStringLiteral("pencil"), QStringLiteral("Edit Class Arm"),
        [](const ThemeTokens& t) { return t.text; }, this);
    m_edit->setObjectName(QStringLiteral("armEdit"));
    m_delete = iconButton(
        QStringLiteral("trash-2"), QStringLiteral("Delete Class Arm"),
        [](const ThemeTokens& t) { return t.bad.text; }, this);
    m_delete->setObjectName(QStringLiteral("armDelete"));

    auto* footer = new QHBoxLayout;
    footer->setSpacing(metrics::space1);
    footer->addWidget(m_status, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(m_master);
    footer->addWidget(m_edit);
    footer->addWidget(m_delete);

    auto* rule = new QFrame(this);
    Theme::setStyleClass(rule, QStringLiteral("rule"));

    body()->setSpacing(metrics::space2);
    body()->addWidget(m_section);
    body()->addWidget(m_title);
    body()->addSpacing(metrics::space1);
    body()->addWidget(panel);
    // The stretch takes any spare height, which keeps the rule and the footer at the bottom when
    // the card is taller than its contents.
    body()->addStretch(1);
    body()->addSpacing(metrics::space1);
    body()->addWidget(rule);
    body()->addLayout(footer);

    // Connected once for the life of the card: the lambdas capture `this` and not an id, so they
    // stay right when the card is refilled.
    connect(m_master, &QPushButton::clicked, this, [this] { emit masterRequested(m_armId); });
    connect(m_edit, &QPushButton::clicked, this, [this] { emit editRequested(m_armId); });
    connect(m_delete, &QPushButton::clicked, this, [this] { emit deleteRequested(m_armId); });
}

// Overwrites each text that depends on the arm, so nothing of the previous one remains. Code "JSS
// 1" with subclass "Gold" gives the title "JSS 1 (Gold)" and the edit button's name "Edit Class
// Arm: JSS 1 (Gold)".
void ClassCard::setArm(const ClassArm& arm) {
    m_armId = arm.id;
    m_section->setText(classes::sectionName(arm.section));
    const QString title = classes::armTitle(arm);
    m_title->setText(title);
    m_formMaster->setText(arm.formMaster);
    m_createdBy->setText(records::personName(arm.createdBy));
    m_status->setText(classes::statusText(arm));
    // Only the exact status "inactive" gives the bad tone. An empty or unknown status stays good.
    m_status->setTone(classes::isInactive(arm) ? Tone::Bad : Tone::Good);
    setAccessibleName(title);
    // Every card has the same three buttons: their spoken names say which arm they act on.
    m_master->setAccessibleName(QStringLiteral("Assign Form Master: ") + title);
    m_edit->setAccessibleName(QStringLiteral("Edit Class Arm: ") + title);
    m_delete->setAccessibleName(QStringLiteral("Delete Class Arm: ") + title);
    // Reads the section back from its label, so this has to follow the setText() above.
    setAccessibleDescription(QStringLiteral("%1. Form master: %2").arg(m_section->text(), arm.formMaster));
}

} // namespace zentrova
