/*
 * Shows a fees receipt on screen as a column of labels and thin frames. The helpers mark each
 * widget with a "receipt" property, which the style rules select on to give it its look.
 * setReceipt rebuilds the whole content under one holder widget, but only when the receipt's texts
 * differ from those last shown. texts() reads the labels back from the finished widgets.
 */
#include "finance/receipt_view.h"

#include "core/formatting.h"
#include "shell/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The role names here must match the strings passed to label() and rule() or set as the "receipt"
// property; a misspelt role raises no error and just leaves the widget without its look.
const StyleRules kStyle(QStringLiteral(
    "QFrame[receipt=\"panel\"] { background: @surface@; border: 1px solid @border@; border-radius: 12px; }"
    "QLabel[receipt=\"school\"] { font-size: 16px; font-weight: 700; }"
    "QLabel[receipt=\"motto\"] { font-style: italic; color: @text-muted@; }"
    "QLabel[receipt=\"small\"] { font-size: 11px; color: @text-muted@; }"
    "QLabel[receipt=\"kind\"] { font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
    "QFrame[receipt=\"heavy\"] { border: none; border-top: 2px solid @text@; }"
    "QFrame[receipt=\"dashed\"] { border: none; border-top: 1px dashed @border@; }"
    "QLabel[receipt=\"value\"] { font-weight: 500; }"
    "QLabel[receipt=\"fixed\"] { font-family: monospace; font-weight: 500; }"
    "QFrame[receipt=\"band\"] { background: @surface-muted@; border: none; border-radius: 8px; }"
    "QLabel[receipt=\"amount-label\"] { font-weight: 700; }"
    "QLabel[receipt=\"amount\"] { font-family: \"Poppins Tabular\"; font-size: 22px; font-weight: 700; }"
    "QLabel[receipt=\"status\"] { font-weight: 700; }"
    "QLabel[receipt=\"status\"][tone=\"good\"] { color: @good@; }"
    "QLabel[receipt=\"status\"][tone=\"waiting\"] { color: @waiting@; }"));

// Plain text format makes a school name or value containing markup appear as typed. Wrapping is on
// by default, and callers turn it off where a text must stay on one line.
QLabel* label(const QString& text, const char* role, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setProperty("receipt", QString::fromLatin1(role));
    return l;
}

// The visible line is the frame's top border from the style rules; the fixed height of 2 leaves
// room for the thicker, 2px one.
QFrame* rule(const char* role, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setProperty("receipt", QString::fromLatin1(role));
    f->setFixedHeight(2);
    return f;
}

} // namespace

ReceiptPanel::ReceiptPanel(QWidget* parent)
    : QFrame(parent)
    , m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("receiptPanel"));
    setProperty("receipt", QStringLiteral("panel"));
    setMaximumWidth(460);
    m_column->setContentsMargins(24, 20, 24, 20);
}

// The search goes through nested widgets too, and children are kept in the order they were
// created. setReceipt must therefore create labels from top to bottom for this list to match the
// panel.
QStringList ReceiptPanel::texts() const {
    QStringList out;
    for (const QLabel* l : findChildren<QLabel*>())
        out << l->text();
    return out;
}

void ReceiptPanel::setReceipt(const ReceiptView& r) {
    const QList<ReceiptLine> lines = fees::receiptLines(r);
    // Whatever the panel displays has to be represented in this list. A text left out of it could
    // change without the panel being rebuilt, and the old one would stay on screen.
    QStringList signature{fees::schoolNameText(r.school), r.school.motto, fees::contactLine(r.school),
                          formatNaira(r.amount), r.status};
    for (const ReceiptLine& l : lines)
        signature << l.label << l.value;
    if (signature == m_signature)
        return;
    m_signature = signature;
    // Built afresh in a new holder: the old one goes with everything in it.
    delete m_content;
    // On the first call there is no old holder, and deleting null does nothing. Later on, a
    // deleted widget drops out of its layout by itself, so the new holder is again the only item
    // in m_column.
    m_content = new QWidget(this);
    m_column->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QWidget* holder = m_content;

    // Returns the label so that the caller can go on setting it up, as is done for the status.
    const auto centred = [holder, column](const QString& text, const char* role) {
        QLabel* l = label(text, role, holder);
        l->setAlignment(Qt::AlignHCenter);
        column->addWidget(l);
        return l;
    };
    centred(fees::schoolNameText(r.school), "school");
    if (!r.school.motto.trimmed().isEmpty())
        centred(QStringLiteral("\u201C%1\u201D").arg(r.school.motto.trimmed()), "motto");
    const QString contact = fees::contactLine(r.school);
    if (!contact.isEmpty())
        centred(contact, "small");
    centred(QStringLiteral("SCHOOL FEES RECEIPT"), "kind");
    column->addWidget(rule("heavy", holder));

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ReceiptLine& line = lines.at(i);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        QLabel* name = label(line.label, "small", holder);
        // The name keeps to one line while the value, with the stretch, takes the remaining width
        // and wraps. Top alignment then holds the name level with the value's first line.
        name->setWordWrap(false);
        QLabel* value = label(line.value, line.fixedWidth ? "fixed" : "value", holder);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setBuddy(value);
        // The value's label carries the field's name for assistive technology, which would
        // otherwise meet a bare value.
        value->setAccessibleName(line.label);
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
        // Rules go only between rows: five lines get four, and the band follows the last row
        // directly.
        if (i + 1 < lines.size())
            column->addWidget(rule("dashed", holder));
    }

    auto* band = new QFrame(holder);
    band->setProperty("receipt", QStringLiteral("band"));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(14, 10, 14, 10);
    bandRow->addWidget(label(QStringLiteral("AMOUNT PAID"), "amount-label", band));
    bandRow->addStretch(1);
    QLabel* amount = label(formatNaira(r.amount), "amount", band);
    amount->setObjectName(QStringLiteral("receiptAmount"));
    amount->setWordWrap(false);
    bandRow->addWidget(amount);
    column->addSpacing(6);
    column->addWidget(band);
    QLabel* status = centred(fees::statusLine(r.status), "status");
    status->setObjectName(QStringLiteral("receiptStatus"));
    status->setProperty("tone", r.status == QLatin1String("successful") ? QStringLiteral("good")
                                                                        : QStringLiteral("waiting"));
    centred(fees::footLine(), "small");
    // Property selectors are evaluated when a widget is polished, so this comes last, after the
    // roles and the tone are set.
    Theme::repolish(this);
}

} // namespace zentrova
