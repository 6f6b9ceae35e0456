#pragma once

#include <QList>
#include <QString>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace zentrova {

class BusyButton;
class IconSpin;
class Modal;
class PageHeader;

// Pieces every screen of this subsystem builds alike.
namespace kit {

// The column of a screen's page: the page margins all round and a card gap between its parts.
QVBoxLayout* pageColumn(QWidget* page);
// Shows the page in a frameless scroll area that fills the screen.
void scrollPage(QWidget* screen, QWidget* page);

// The header's refresh button: the icon only, named by its tooltip; `spin` turns it while a load runs.
QPushButton* refreshButton(const QString& objectName, const QString& name, IconSpin** spin);
// A button with an icon before its words; a primary one is filled with the accent colour.
QPushButton* actionButton(const QString& text, const QString& icon, const QString& objectName, bool primary);
// What the header leaves for the buttons beside its refresh button: the page and card margins, the icon
// tile, the title and the refresh button taken from the screen's width.
int headerButtonRoom(int screenWidth, const PageHeader* header, const QWidget* refresh);

// One of the checkable buttons that choose a screen's sub-view.
QPushButton* viewButton(QWidget* bar, const QString& objectName);
// The current sub-view's button is checked and primary.
void showViewButton(QPushButton* button, const QString& text, bool current);

// Puts the first `count` widgets row by row into `columns` equal columns of a grid that has room for
// `maxColumns`; the others are taken out of it.
void placeInColumns(QGridLayout* grid, const QList<QWidget*>& widgets, qsizetype count, int columns,
                    int maxColumns);
template <typename W>
void placeInColumns(QGridLayout* grid, const QList<W*>& widgets, qsizetype count, int columns,
                    int maxColumns) {
    placeInColumns(grid, QList<QWidget*>(widgets.cbegin(), widgets.cend()), count, columns, maxColumns);
}

// A dialog's body: a column of fields with the form spacing.
QWidget* formBody(QVBoxLayout** layout = nullptr);
// Tab moves through `inputs` in this order: a dialog's fields row by row, left to right, whatever order
// they were built in. Call it once they share a parent.
void setTabChain(const QList<QWidget*>& inputs);
// The search field's leading magnifier, re-tinted when the theme changes.
void addSearchIcon(QLineEdit* edit);
// Leaves the edit alone (and its cursor where it is) when it already shows the text.
void setTextIfChanged(QLineEdit* edit, const QString& text);
// The footer of a form dialog: Cancel, which asks the modal to close, then the primary button that
// Enter presses.
QPushButton* addCancelButton(Modal* modal);
BusyButton* addSubmitButton(Modal* modal, const QString& text, const QString& objectName);
// Tab goes through the container's inputs in the order its layouts place them, row by row, left to
// right, whatever order they were built in.
void tabInReadingOrder(QWidget* container);

} // namespace kit

} // namespace zentrova
