#include "shell/kit/choices.h"

#include "shell/theme.h"
#include "shell/widgets/icon_spin.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>

namespace zentrova::choices {

namespace {

const char* const kPromptProperty = "choicePrompt";
const char* const kEntriesProperty = "choiceEntries";

// Prompt "All" with the entry ("A", "1") becomes {"All", "A", "1"}, a list that compares with one
// ==.
QStringList flatten(const QString& prompt, const QList<Entry>& entries) {
    QStringList out{prompt};
    for (const Entry& e : entries)
        out << e.first << e.second;
    return out;
}

} // namespace

void setEntries(QComboBox* box, const QString& prompt, const QList<Entry>& entries, Prompt mode) {
    QStringList key = flatten(prompt, entries);
    key << QString::number(int(mode));
    // The count test refills a box that was cleared elsewhere although its stored key still
    // matches.
    if (box->property(kEntriesProperty).toStringList() == key && box->count() > 0)
        return;
    // Read before clear() so that select can restore it below; if the new entries lack it, the
    // prompt or nothing is shown.
    const QString shown = box->currentData().toString();
    box->blockSignals(true);
    box->clear();
    if (!prompt.isEmpty()) {
        box->addItem(prompt, QString());
        // A disabled item can still be made current from code, so the prompt shows but the user
        // cannot pick it.
        if (auto* items = mode == Prompt::Shown ? qobject_cast<QStandardItemModel*>(box->model()) : nullptr)
            items->item(0)->setEnabled(false);
    }
    for (const Entry& e : entries)
        box->addItem(e.first, e.second);
    box->setProperty(kEntriesProperty, key);
    box->setProperty(kPromptProperty, !prompt.isEmpty());
    box->blockSignals(false);
    select(box, shown);
}

void select(QComboBox* box, const QString& value) {
    // findData returns the first match, so without this exit a box showing the second of two
    // entries with the same value would jump to the first.
    if (box->currentIndex() >= 0 && box->currentData().toString() == value)
        return;
    int index = value.isEmpty() ? -1 : box->findData(value);
    if (index < 0)
        index = box->property(kPromptProperty).toBool() ? 0 : -1;
    box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(false);
}

// The button has no parent yet; the caller must place it in a layout or delete it.
QPushButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName) {
    auto* b = new QPushButton;
    b->setObjectName(objectName);
    Theme::setStyleClass(b, QStringLiteral("icon"));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    // Owned by the button; keeps the icon tinted with the theme.
    new IconSpin(b, icon, metrics::iconSmall, [](const ThemeTokens& t) { return t.text; });
    return b;
}

namespace {
const char* const kFullText = "fullText";
const char* const kCompact = "compactButton";
} // namespace

void setButtonText(QPushButton* button, const QString& text) {
    button->setProperty(kFullText, text);
    const bool compact = button->property(kCompact).toBool();
    button->setText(compact ? QString() : text);
    button->setToolTip(compact ? text.trimmed() : QString());
}

int fullWidth(const QList<QPushButton*>& buttons) {
    int wanted = 0;
    for (QPushButton* b : buttons) {
        // The first measurement adopts the present text as the full words, before compact mode can
        // blank it.
        if (!b->property(kFullText).isValid())
            b->setProperty(kFullText, b->text());
        // The button's own size with its words, whatever it shows now.
        const QString shown = b->text();
        b->setText(b->property(kFullText).toString());
        wanted += b->sizeHint().width();
        b->setText(shown);
    }
    // One gap is counted per button: widths 100, 80 and 60 give 240 plus three times space2.
    return wanted + int(buttons.size()) * metrics::space2;
}

void fitButtons(const QList<QPushButton*>& buttons, int spaceFor) {
    // Measured with the words whatever is shown now, so the result does not flip merely because
    // the buttons are already compact.
    const bool compact = fullWidth(buttons) > spaceFor;
    for (QPushButton* b : buttons) {
        b->setProperty(kCompact, compact);
        setButtonText(b, b->property(kFullText).toString());
    }
}

} // namespace zentrova::choices
