/*
 * Builds a staff member's card once and refills it in place. The constructor creates the labels,
 * chips and buttons and connects them; setMember then writes a member into them and does nothing
 * when the same member and rights are already shown. The buttons change no data themselves: each
 * emits a signal carrying m_id, and the receiver acts on it. setMember therefore has to run before
 * a click means anything, as m_id is empty until then.
 */
#include "people/staff_card.h"

#include "shell/theme.h"
#include "shell/widgets/status_chip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The radius is half of the 44-pixel size fixed in the constructor, which makes the avatar a
// circle. Change the two together.
const StyleRules kStyle(QStringLiteral("QLabel#staffAvatar { background: @accent-soft@; color: @accent@; "
                                       "border-radius: 22px; font-weight: 600; }"));

// Plain text is forced because QLabel otherwise guesses the format, and a name containing markup
// would be rendered instead of shown as typed. An empty styleClass leaves the label without one.
QLabel* plain(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

QPushButton* button(const QString& text, const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

StaffCard::StaffCard(QWidget* parent)
    : Card(parent)
    , m_avatar(plain(QString(), this))
    , m_name(plain(QString(), this))
    , m_role(new StatusChip(QString(), Tone::Info, this))
    , m_status(new StatusChip(QString(), Tone::Good, this))
    , m_email(plain(QStringLiteral("muted"), this))
    , m_phone(plain(QStringLiteral("muted"), this))
    , m_subjects(plain(QString(), this)) {
    setProperty("staffCard", true);
    m_avatar->setObjectName(QStringLiteral("staffAvatar"));
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFixedSize(44, 44);
    QFont title = Theme::font(TextRole::Body);
    title.setWeight(QFont::DemiBold);
    m_name->setFont(title);
    m_name->setObjectName(QStringLiteral("staffName"));
    // Ignored makes the layout disregard the name's own width, so a long name cannot widen the
    // card.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_email->setObjectName(QStringLiteral("staffEmail"));
    m_subjects->setObjectName(QStringLiteral("staffSubjects"));
    m_subjects->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Texts that change with every page do not resize the card: a long one is cut at the card's edge.
    for (QLabel* l : {m_email, m_phone}) {
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    auto* chips = new QHBoxLayout;
    chips->setSpacing(metrics::space1);
    chips->addWidget(m_role);
    chips->addWidget(m_status);
    chips->addStretch(1);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(m_name);
    names->addLayout(chips);
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    top->addWidget(m_avatar, 0, Qt::AlignTop);
    top->addLayout(names, 1);

    m_profile = button(QStringLiteral("View Full Profile"), "staffProfile", this);
    Theme::setStyleClass(m_profile, QStringLiteral("primary"));
    m_edit = button(QStringLiteral("Edit Staff Member"), "staffEdit", this);
    m_reset = button(QStringLiteral("Reset Password"), "staffReset", this);
    m_toggle = button(QStringLiteral("Toggle Active Status"), "staffToggle", this);
    auto* actions = new QGridLayout;
    actions->setSpacing(metrics::space1);
    // Profile and edit span both columns, while reset and toggle share the last row.
    actions->addWidget(m_profile, 0, 0, 1, 2);
    actions->addWidget(m_edit, 1, 0, 1, 2);
    actions->addWidget(m_reset, 2, 0);
    actions->addWidget(m_toggle, 2, 1);

    auto* rule = new QFrame(this);
    Theme::setStyleClass(rule, QStringLiteral("rule"));

    body()->setSpacing(metrics::space2);
    body()->addLayout(top);
    body()->addWidget(m_email);
    body()->addWidget(m_phone);
    body()->addWidget(m_subjects);
    // The stretch takes up spare height, so the rule and the buttons stay at the bottom when a
    // card is taller than its content.
    body()->addStretch(1);
    body()->addWidget(rule);
    body()->addLayout(actions);

    // The lambdas read m_id at the moment of the click, so these connections are made once and
    // still name the right member after the card is refilled.
    connect(m_profile, &QPushButton::clicked, this, [this] { emit profileRequested(m_id); });
    connect(m_edit, &QPushButton::clicked, this, [this] { emit editRequested(m_id); });
    connect(m_reset, &QPushButton::clicked, this, [this] { emit resetRequested(m_id); });
    connect(m_toggle, &QPushButton::clicked, this, [this] { emit toggleRequested(m_id); });
}

void StaffCard::setMember(const StaffMember& m, bool manageable) {
    // A keystroke that leaves this card's member as it was costs nothing here.
    if (m_shown && m_shown->second == manageable && m_shown->first == m)
        return;
    // The flag is remembered with the member because it decides which buttons show: the same
    // member with changed rights must be drawn again. m_shown starts empty, so the first call
    // fills the card.
    m_shown = std::make_pair(m, manageable);
    m_id = m.id;
    m_avatar->setText(staff::avatarText(m));
    m_name->setText(m.name);
    m_role->setText(m.staffType.toUpper());
    m_status->setText(m.status);
    m_status->setTone(m.isActive() ? Tone::Good : Tone::Bad);
    m_email->setText(m.email.isEmpty() ? QStringLiteral("No email") : m.email);
    m_phone->setText(m.phoneNumber);
    // The label may be cut at the card's edge, so the tooltip carries the full list. With no
    // subjects the tooltip is empty and does not appear, while the label reads "Subjects:
    // General".
    m_subjects->setToolTip(m.subjects.join(QStringLiteral(", ")));
    m_subjects->setText(QStringLiteral("Subjects: ") + (m.subjects.isEmpty()
                                                            ? QStringLiteral("General")
                                                            : m.subjects.join(QStringLiteral(", "))));
    // The profile button is not in this list, so it stays available to those who may not manage
    // the member.
    for (QPushButton* b : {m_edit, m_reset, m_toggle})
        b->setVisible(manageable);
    setAccessibleName(m.name);
    // Every card has the same buttons: their spoken names say whom they act on.
    m_profile->setAccessibleName(QStringLiteral("View Full Profile: ") + m.name);
    m_edit->setAccessibleName(QStringLiteral("Edit Staff Member: ") + m.name);
    m_reset->setAccessibleName(QStringLiteral("Reset Password: ") + m.name);
    m_toggle->setAccessibleName(QStringLiteral("Toggle Active Status: ") + m.name);
}

} // namespace zentrova
