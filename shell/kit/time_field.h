#pragma once

#include "shell/kit/typed_field.h"

#include <QTime>

namespace zentrova {

// A 24-hour time typed as HH:MM ("0920" types "09:20"). An incomplete or impossible time reads as no
// time and is marked with the format hint when the user leaves the field. The arrow keys step by five
// minutes.
class TimeField : public TypedField {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

    // Null when empty or not a complete time.
    QTime value() const { return m_value; }
    void setValue(const QTime& time);

    static QString formatHint();
    // Strict: exactly HH:MM with the hour below 24 and the minutes below 60, else null.
    static QTime parse(const QString& text);

signals:
    void valueChanged(const QTime& time);

protected:
    bool read(const QString& text) override;
    void step(int steps) override;

private:
    QTime m_value;
};

} // namespace zentrova
