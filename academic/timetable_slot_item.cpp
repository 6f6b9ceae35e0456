#include "academic/timetable_slot_item.h"

#include "shell/kit/choices.h"
#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const StyleRules kStyle(
    QStringLiteral("QFrame[timetableSlot=\"true\"] { background: @surface-muted@; border: 1px solid @border@;"
                   " border-left: 3px solid @accent@; border-radius: 8px; }"
                   "QFrame[timetableSlot=\"true\"][clash=\"true\"] { background: @bad-bg@;"
                   " border-left: 3px solid @bad@; }"
                   "QFrame[timetableSlot=\"true\"]:hover { border-color: @accent@; }"
                   "QFrame[timetableSlot=\"true\"]:focus { border: 2px solid @accent@; }"
                   "QFrame[timetableSlot=\"true\"] QLabel { background: transparent; border: none; }"));

} // namespace

TimetableSlotItem::TimetableSlotItem(const QString& subject, const QString& times, QWidget* parent)
    : QFrame(parent)
    , m_subject(new QLabel(subject, this))
    , m_times(new QLabel(times, this)) {
    setProperty("timetableSlot", true);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(subject + QStringLiteral(", ") + times);
    setAccessibleDescription(QStringLiteral("Press Delete to remove this period"));
    m_subject->setTextFormat(Qt::PlainText);
    m_times->setTextFormat(Qt::PlainText);
    m_subject->setWordWrap(true);
    QFont strong = Theme::font(TextRole::Body);
    strong.setWeight(QFont::DemiBold);
    m_subject->setFont(strong);
    m_times->setTextFormat(Qt::PlainText);
    m_times->setFont(Theme::font(TextRole::Caption, true));
    Theme::setStyleClass(m_times, QStringLiteral("muted"));

    m_remove =
        choices::iconButton(QStringLiteral("x"), QStringLiteral("Remove slot"), QStringLiteral("removeSlot"));
    m_remove->setAccessibleName(QStringLiteral("Remove slot ") + subject + QStringLiteral(", ") + times);
    m_remove->setFixedSize(28, 28);
    QSizePolicy keep = m_remove->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_remove->setSizePolicy(keep);
    m_remove->installEventFilter(this);
    connect(m_remove, &QPushButton::clicked, this, &TimetableSlotItem::removeRequested);

    m_warning = new IconLabel(
        QStringLiteral("triangle-alert"), metrics::iconSmall, [](const ThemeTokens& t) { return t.bad.text; },
        this);
    m_warning->hide();

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(m_subject);
    words->addWidget(m_times);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space3, metrics::space2, metrics::space2, metrics::space2);
    row->setSpacing(metrics::space2);
    row->addLayout(words, 1);
    row->addWidget(m_warning, 0, Qt::AlignTop);
    row->addWidget(m_remove, 0, Qt::AlignTop);
    updateRemoveButton();
}

QString TimetableSlotItem::subject() const {
    return m_subject->text();
}

QString TimetableSlotItem::times() const {
    return m_times->text();
}

void TimetableSlotItem::setClashes(const QStringList& reasons) {
    if (reasons == m_clashes)
        return;
    m_clashes = reasons;
    const bool clash = !reasons.isEmpty();
    Theme::setStyleProperty(this, "clash", clash ? QStringLiteral("true") : QStringLiteral("false"));
    m_warning->setVisible(clash);
    // Names and class labels come from the service: escaped, so a tooltip never renders them as markup.
    QStringList lines;
    for (const QString& r : reasons)
        lines << r.toHtmlEscaped();
    setToolTip(
        clash ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(lines.join(QStringLiteral("<br>")))
              : QString());
    const QString removal = QStringLiteral("Press Delete to remove this period");
    setAccessibleDescription(clash ? QStringLiteral("Clash: ") + reasons.join(QStringLiteral("; ")) +
                                         QStringLiteral(". ") + removal
                                   : removal);
}

void TimetableSlotItem::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    updateRemoveButton();
    QFrame::enterEvent(event);
}

void TimetableSlotItem::leaveEvent(QEvent* event) {
    m_hovered = false;
    updateRemoveButton();
    QFrame::leaveEvent(event);
}

void TimetableSlotItem::focusInEvent(QFocusEvent* event) {
    updateRemoveButton();
    QFrame::focusInEvent(event);
}

void TimetableSlotItem::focusOutEvent(QFocusEvent* event) {
    updateRemoveButton();
    QFrame::focusOutEvent(event);
}

// The button does not use these keys itself and passes them up to its parent, so they work while
// it has the focus too. Returning early keeps the key from going on to the item's own parents.
void TimetableSlotItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        emit removeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TimetableSlotItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_remove && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateRemoveButton();
    // The event is only observed; the base result lets the button go on to handle it.
    return QFrame::eventFilter(watched, event);
}

// The button has to show while the item has the focus, since Tab cannot reach a hidden widget.
// When Tab then moves on to the button, its own focus keeps it visible although the item has lost
// its focus.
void TimetableSlotItem::updateRemoveButton() {
    m_remove->setVisible(m_hovered || hasFocus() || m_remove->hasFocus());
}

} // namespace zentrova
