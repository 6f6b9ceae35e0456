#include "shell/kit/typed_field.h"

#include "shell/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <utility>

namespace zentrova {

namespace {

// Whether `input` is a beginning of `shape`.
bool fits(const QString& input, const QString& shape) {
    if (input.size() > shape.size())
        return false;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const bool digit = shape.at(i) == QLatin1Char('#');
        if (digit ? !input.at(i).isDigit() || input.at(i).unicode() > 127 : input.at(i) != shape.at(i))
            return false;
    }
    return true;
}

// Accepts any beginning of a shape; whether the whole text is a real value is the field's own question.
class ShapeValidator : public QValidator {
public:
    ShapeValidator(const QStringList& shapes, QObject* parent)
        : QValidator(parent)
        , m_shapes(shapes) {}

    State validate(QString& input, int&) const override {
        if (input.isEmpty())
            return Acceptable;
        for (const QString& shape : m_shapes) {
            if (fits(input, shape))
                return input.size() == shape.size() ? Acceptable : Intermediate;
        }
        return Invalid;
    }

private:
    QStringList m_shapes;
};

} // namespace

TypedField::TypedField(const QStringList& shapes, const QString& formatHint, QWidget* parent)
    : QLineEdit(parent)
    , m_shapes(shapes)
    , m_formatHint(formatHint) {
    setValidator(new ShapeValidator(shapes, this));
    qsizetype longest = 0;
    for (const QString& shape : shapes)
        longest = std::max(longest, shape.size());
    setMaxLength(int(longest));
    setFont(Theme::font(TextRole::Body, true));
    connect(this, &QLineEdit::textChanged, this, &TypedField::reread);
    connect(this, &QLineEdit::editingFinished, this, &TypedField::judge);
}

QStringList TypedField::shapesFor(const QString& text) const {
    QStringList found;
    for (const QString& shape : m_shapes) {
        if (fits(text, shape))
            found << shape;
    }
    return found;
}

void TypedField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    const QString typed = event->text();
    const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
    if (atEnd && typed.size() == 1) {
        const QChar c = typed.front();
        const QString now = text();
        for (const QString& shape : shapesFor(now)) {
            if (now.size() >= shape.size())
                continue;
            const QChar expected = shape.at(now.size());
            if (c.isDigit()) {
                if (expected == QLatin1Char('#'))
                    break; // taken as typed
                // A digit where a separator belongs: the separator goes in first.
                insert(QString(expected) + c);
                return;
            }
            if (c == expected)
                break;
            if (expected == QLatin1Char('#') && !now.isEmpty() && now.back().isDigit()) {
                // A separator after a short group: "7-" means "07-" when the group takes two digits.
                const qsizetype next = shape.indexOf(c, now.size());
                const qsizetype groupStart = now.lastIndexOf(QRegularExpression(QStringLiteral("\\D"))) + 1;
                if (next > 0 && next - now.size() == 1 && now.size() - groupStart == 1) {
                    QString padded = now;
                    padded.insert(groupStart, QLatin1Char('0'));
                    if (fits(padded + c, shape)) {
                        setText(padded + c);
                        return;
                    }
                }
            }
        }
        if (!c.isDigit() && now.endsWith(c))
            return; // the separator was put in already
    }
    QLineEdit::keyPressEvent(event);
}

void TypedField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // However focus arrives, typing replaces the whole value rather than running into the length; a
    // click selects on release, or the press would take the selection away again.
    if (event->reason() == Qt::MouseFocusReason)
        m_selectOnRelease = true;
    else
        selectAll();
}

void TypedField::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(m_selectOnRelease, false) && !hasSelectedText())
        selectAll();
}

void TypedField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    judge();
}

void TypedField::showText(const QString& shown) {
    if (text() != shown)
        setText(shown);
}

void TypedField::reread() {
    const bool complete = read(text());
    // A fixed text clears the refusal at once; a new one waits until the user leaves the field.
    if (complete || text().isEmpty())
        setProblem(QString());
}

void TypedField::judge() {
    setProblem(text().isEmpty() || read(text()) ? QString() : m_formatHint);
}

void TypedField::setProblem(const QString& problem) {
    if (m_problem == problem)
        return;
    m_problem = problem;
    Theme::setStyleProperty(this, "invalid", !problem.isEmpty());
    setToolTip(problem);
    setAccessibleDescription(problem);
    emit problemChanged(problem);
}

} // namespace zentrova
