#include "shell/kit/typed_field.h"

#include "shell/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QValidator>

#include <utility>

namespace zentrova {

namespace {

// Accepts any prefix of the shape; whether the whole text is a real value is the field's own question.
class ShapeValidator : public QValidator {
public:
    ShapeValidator(const QString& shape, QObject* parent)
        : QValidator(parent)
        , m_shape(shape) {}

    State validate(QString& input, int&) const override {
        if (input.size() > m_shape.size())
            return Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const bool digit = m_shape.at(i) == QLatin1Char('#');
            if (digit ? !input.at(i).isDigit() || input.at(i).unicode() > 127 : input.at(i) != m_shape.at(i))
                return Invalid;
        }
        return input.size() == m_shape.size() || input.isEmpty() ? Acceptable : Intermediate;
    }

private:
    QString m_shape;
};

} // namespace

TypedField::TypedField(const QString& shape, const QString& formatHint, QWidget* parent)
    : QLineEdit(parent)
    , m_shape(shape)
    , m_formatHint(formatHint) {
    setValidator(new ShapeValidator(shape, this));
    setMaxLength(int(shape.size()));
    setFont(Theme::font(TextRole::Body, true));
    connect(this, &QLineEdit::textChanged, this, &TypedField::reread);
    connect(this, &QLineEdit::editingFinished, this, &TypedField::judge);
}

void TypedField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    const QString typed = event->text();
    const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
    if (atEnd && typed.size() == 1 && text().size() < m_shape.size()) {
        const QChar c = typed.front();
        const QChar expected = m_shape.at(text().size());
        if (c.isDigit() && expected != QLatin1Char('#')) {
            // A digit where a separator belongs: the separator goes in first.
            insert(QString(expected) + c);
            return;
        }
        if (!c.isDigit() && expected == QLatin1Char('#') && !text().isEmpty() && text().back().isDigit()) {
            // A separator after a short group: "7-" means "07-" when the group takes two digits.
            const qsizetype next = m_shape.indexOf(c, text().size());
            const qsizetype groupStart = text().lastIndexOf(QRegularExpression(QStringLiteral("\\D"))) + 1;
            if (next > 0 && next - text().size() == 1 && text().size() - groupStart == 1) {
                QString padded = text();
                padded.insert(groupStart, QLatin1Char('0'));
                setText(padded + c);
                return;
            }
        }
    }
    if (atEnd && typed.size() == 1 && !typed.front().isDigit() && text().endsWith(typed.front()))
        return; // the separator was put in already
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
