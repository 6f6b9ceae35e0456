#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QPushButton;

namespace zentrova::choices {

// Label and value of one entry.
using Entry = QPair<QString, QString>;

enum class Prompt { Shown, Choosable };
// Fills a choice with a prompt (value empty; shown but not choosable unless `Choosable`; empty: none) and
// the entries, only when they differ from what it holds, so that the open popup and the user's choice are
// left alone otherwise. The one way every screen fills a choice.
void setEntries(QComboBox* box, const QString& prompt, const QList<Entry>& entries,
                Prompt mode = Prompt::Shown);
// Shows the entry of `value`, the prompt (or nothing) when none has it. Entries that share a value keep
// the one already shown.
void select(QComboBox* box, const QString& value);

// A square button with only an icon; the tooltip is its accessible name.
QPushButton* iconButton(const QString& icon, const QString& tooltip, const QString& objectName);

// Header buttons with an icon and words drop the words on a narrow screen, keeping the icon, the words as
// tooltip and the accessible name. `spaceFor` is the width the buttons have; nothing changes while the
// buttons fit with their words.
void fitButtons(const QList<QPushButton*>& buttons, int spaceFor);
// What the buttons take with their words, the gaps between them included.
int fullWidth(const QList<QPushButton*>& buttons);
// Gives a button fitted that way new words (shown, or only its tooltip while it is compact).
void setButtonText(QPushButton* button, const QString& text);

} // namespace zentrova::choices
