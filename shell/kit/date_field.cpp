#include "shell/kit/date_field.h"

#include "core/formatting.h"
#include "shell/theme.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd");

// The school's short date, day first with two-digit day and month ("dd/MM/yyyy" in en-NG).
QString dayFirstFormat() {
    const QString format = schoolLocale().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression dayFirst(QStringLiteral("^dd(\\W)MM\\1yyyy$"));
    return dayFirst.match(format).hasMatch() ? format : QStringLiteral("dd/MM/yyyy");
}

QString shapeOf(QString format) {
    for (QChar& c : format) {
        if (c.isLetter())
            c = QLatin1Char('#');
    }
    return format;
}

// A year is typed first only when its first two digits can begin one people would type.
bool startsLikeAYear(const QString& text) {
    return text.startsWith(QLatin1String("19")) || text.startsWith(QLatin1String("20")) ||
           (text.size() == 1 && (text == QLatin1String("1") || text == QLatin1String("2")));
}

// Closes the popup on Escape and hands focus back to the field.
class EscapeCloser : public QObject {
public:
    // Parented to the popup and deleted with it. Neither pointer is owned; the field is the
    // popup's parent and so outlives this filter.
    EscapeCloser(QFrame* popup, QWidget* field)
        : QObject(popup)
        , m_popup(popup)
        , m_field(field) {}

    // Returning true consumes Escape, so the calendar does not handle it as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_popup->hide();
            m_field->setFocus(Qt::PopupFocusReason);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFrame* m_popup;
    QWidget* m_field;
};

} // namespace

DateField::DateField(QWidget* parent)
    : TypedField({QStringLiteral("####-##-##"), shapeOf(dayFirstFormat())}, formatHint(), parent)
    , m_popup(new QFrame(this, Qt::Popup))
    , m_calendar(new QCalendarWidget(m_popup)) {
    setPlaceholderText(hintText());
    QAction* pickAction = addAction(Theme::icon(QStringLiteral("calendar")), QLineEdit::TrailingPosition);
    pickAction->setText(QStringLiteral("Choose from calendar"));
    pickAction->setToolTip(QStringLiteral("Choose from calendar (Alt+Down)"));
    pickAction->setObjectName(QStringLiteral("calendarAction"));
    connect(pickAction, &QAction::triggered, this, &DateField::openCalendar);

    m_popup->setObjectName(QStringLiteral("datePopup"));
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_calendar);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    auto* closer = new EscapeCloser(m_popup, this);
    m_calendar->installEventFilter(closer);
    if (auto* view = m_calendar->findChild<QTableView*>())
        view->installEventFilter(closer);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateField::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateField::pick);
    connect(Theme::instance(), &Theme::changed, this, [this] {
        restyleCalendar();
        actions().constFirst()->setIcon(Theme::icon(QStringLiteral("calendar")));
    });
    restyleCalendar();
}

void DateField::restyleCalendar() {
    const ThemeTokens& t = Theme::tokens();
    // The application's table and button rules would pad the day cells until the numbers are cut.
    m_popup->setStyleSheet(
        QStringLiteral(
            "QFrame#datePopup { background: %1; border: 1px solid %2; border-radius: 8px; }"
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
            "QCalendarWidget QToolButton { color: %3; background: transparent; border: none;"
            " border-radius: 6px; padding: 4px 8px; min-height: 0; font-weight: 600; }"
            "QCalendarWidget QToolButton:hover { background: %4; }"
            "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }"
            "QCalendarWidget QSpinBox { min-height: 0; padding: 0 4px; }"
            "QCalendarWidget QMenu { background: %1; color: %3; border: 1px solid %2; }"
            "QCalendarWidget QMenu::item:selected { background: %5; }"
            "QCalendarWidget QTableView { background: %1; color: %3; border: none; border-radius: 0;"
            " selection-background-color: %6; selection-color: %7; outline: 0; }"
            "QCalendarWidget QTableView::item { padding: 0; border: none; }")
            .arg(t.surface.name(), t.border.name(), t.text.name(), t.surfaceMuted.name(), t.accentSoft.name(),
                 t.accent.name(), t.onAccent.name()));
    // The buttons are looked up by Qt's internal object names. If one is not found, the null check
    // leaves the calendar usable with whatever arrow it has.
    auto arrow = [](QToolButton* button, const QString& icon, const QString& name) {
        if (!button)
            return;
        button->setIcon(Theme::icon(icon));
        button->setIconSize(QSize(metrics::iconSmall, metrics::iconSmall));
        button->setAccessibleName(name);
        button->setToolTip(name);
    };
    arrow(m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")),
          QStringLiteral("chevron-left"), QStringLiteral("Previous month"));
    arrow(m_calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")),
          QStringLiteral("chevron-right"), QStringLiteral("Next month"));

    QTextCharFormat header;
    header.setForeground(t.textMuted);
    header.setFontWeight(QFont::DemiBold);
    m_calendar->setHeaderTextFormat(header);
    // Weekends are quieter, not alarming: red means failure here.
    QTextCharFormat weekday;
    weekday.setForeground(t.text);
    QTextCharFormat weekend;
    weekend.setForeground(t.textMuted);
    // Qt numbers the days from Monday as 1 to Sunday as 7, so the comparison with Saturday selects
    // 6 and 7.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        m_calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), day >= Qt::Saturday ? weekend : weekday);
    QTextCharFormat today;
    today.setForeground(t.accent);
    today.setFontWeight(QFont::Bold);
    // A null date clears the formats of all single dates. Without this, a highlight set on an
    // earlier day would stay beside today's.
    m_calendar->setDateTextFormat(QDate(), QTextCharFormat());
    m_calendar->setDateTextFormat(QDate::currentDate(), today);

    // Room for "Wed" and "28" in every cell of six weeks, in the font actually used.
    const QFontMetrics fm(m_calendar->font());
    // If "Wed" is 26 pixels wide and "28" is 14, a cell gets 26 + 14 = 40 and the seven columns
    // 280.
    const int cell =
        qMax(fm.horizontalAdvance(QStringLiteral("Wed")), fm.horizontalAdvance(QStringLiteral("28"))) + 14;
    // Seven rows are one line of day names and six weeks; the rest is for the navigation bar. A
    // font height of 16 gives 28 * 7 = 196 before that addition.
    m_calendar->setMinimumSize(cell * 7, (fm.height() + 12) * 7 + metrics::controlHeight + 8);
}

// An invalid date empties the field.
void DateField::setValue(const QDate& date) {
    showText(date.isValid() ? date.toString(kFormat) : QString());
}

QStringList DateField::shapesFor(const QString& text) const {
    QStringList shapes = TypedField::shapesFor(text);
    // "3112" goes on as 31/12, "2027" as the year 2027.
    if (shapes.size() == 2 && !startsLikeAYear(text))
        shapes.swapItemsAt(0, 1);
    return shapes;
}

// Incomplete text parses to a null date. Shortening "2027-07-23" by one character therefore
// changes m_value to null and emits once; deleting more compares equal and stays silent. The value
// is stored before the signal, so a listener that reads it back gets the new one.
bool DateField::read(const QString& text) {
    const QDate date = parse(text);
    if (date != m_value) {
        m_value = date;
        emit valueChanged(m_value);
    }
    return date.isValid();
}

// When the field is empty, the first step lands on today whatever its size. Otherwise days are
// added across month ends: -1 from 2027-03-01 gives 2027-02-28.
void DateField::step(int steps) {
    setValue(isEmpty() ? QDate::currentDate() : m_value.addDays(steps));
    selectAll();
}

// Down without Alt is passed on to TypedField; F4 needs no modifier.
void DateField::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        openCalendar();
        return;
    }
    TypedField::keyPressEvent(event);
}

void DateField::openCalendar() {
    const QDate shown = isEmpty() ? QDate::currentDate() : m_value;
    m_calendar->setSelectedDate(shown);
    // Brings the month back into view if the user had paged away from a date that is still
    // selected.
    m_calendar->setCurrentPage(shown.year(), shown.month());
    // The size must be settled first, because the placement below uses the popup's width and
    // height.
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height() + 2));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // With the screen ending at 1079, a field at y 1000 that is 36 high and a popup of 300
        // reach 1338, so the popup moves above the field to 1000 - 300 - 2 = 698.
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height() - 2);
        // qBound needs its upper limit not below the lower one. The inner qMax ensures this for a
        // popup wider than the screen, which then starts at the left edge.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

bool DateField::isCalendarOpen() const {
    return m_popup->isVisible();
}

// The day goes in through setValue as text, like any other date, rather than straight into
// m_value.
void DateField::pick(const QDate& date) {
    m_popup->hide();
    setValue(date);
    setFocus(Qt::PopupFocusReason);
}

QString DateField::hintText() {
    return QStringLiteral("YYYY-MM-DD");
}

QString DateField::formatHint() {
    const QString example = QDate(2026, 12, 31).toString(dayFirstFormat());
    return QStringLiteral("Type a real date as %1 or YYYY-MM-DD, e.g. %2.")
        .arg(dayFirstFormat().toUpper(), example);
}

QDate DateField::parse(const QString& text) {
    if (text.size() != kFormat.size())
        return {};
    const QString format = text.at(4) == QLatin1Char('-') ? kFormat : dayFirstFormat();
    return QDate::fromString(text, format);
}

} // namespace zentrova
