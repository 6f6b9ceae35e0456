#include "shell/kit/time_field.h"

namespace zentrova {

namespace {

const QString kFormat = QStringLiteral("HH:mm");
constexpr int kStepMinutes = 5;

} // namespace

TimeField::TimeField(QWidget* parent)
    : TypedField({QStringLiteral("##:##")}, formatHint(), parent) {
    setPlaceholderText(QStringLiteral("HH:MM"));
}

void TimeField::setValue(const QTime& time) {
    showText(time.isValid() ? time.toString(kFormat) : QString());
}

bool TimeField::read(const QString& text) {
    const QTime time = parse(text);
    // Two null times are equal, so typing on from "09" to "09:" emits nothing.
    if (time != m_value) {
        m_value = time;
        emit valueChanged(m_value);
    }
    return time.isValid();
}

void TimeField::step(int steps) {
    const QTime from = m_value.isValid() ? m_value : QTime(8, 0);
    // An empty field starts at 08:00 in either direction; addSecs wraps at midnight, so 23:58
    // steps up to 00:03.
    setValue(m_value.isValid() ? from.addSecs(steps * kStepMinutes * 60) : from);
    selectAll();
}

QString TimeField::formatHint() {
    return QStringLiteral("Type the time as HH:MM in 24 hours, e.g. 09:20.");
}

QTime TimeField::parse(const QString& text) {
    if (text.size() != kFormat.size())
        return {};
    return QTime::fromString(text, kFormat);
}

} // namespace zentrova
