#include "shell/kit/screen_parts.h"

#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/icon_spin.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/page_header.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zentrova::kit {

QVBoxLayout* pageColumn(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(metrics::pageMargin, metrics::pageMargin, metrics::pageMargin,
                               metrics::pageMargin);
    layout->setSpacing(metrics::cardGap);
    return layout;
}

// The screen must not have a layout yet, because this installs its only one. The scroll area takes
// ownership of the page, and being resizable it lets the page follow the screen's width.
void scrollPage(QWidget* screen, QWidget* page) {
    auto* scroll = new QScrollArea(screen);
    Theme::setStyleClass(scroll, QStringLiteral("plain"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// `spin` is written without a check, so it must not be null. The button shows no text, so the
// accessible name is what a screen reader has to go by.
QPushButton* refreshButton(const QString& objectName, const QString& name, IconSpin** spin) {
    auto* b = new QPushButton;
    b->setObjectName(objectName);
    Theme::setStyleClass(b, QStringLiteral("icon"));
    b->setToolTip(name);
    b->setAccessibleName(name);
    b->setCursor(Qt::PointingHandCursor);
    *spin = new IconSpin(b, QStringLiteral("refresh-cw"), metrics::iconSmall,
                         [](const ThemeTokens& t) { return t.text; });
    return b;
}

QPushButton* actionButton(const QString& text, const QString& icon, const QString& objectName, bool primary) {
    // The leading space keeps the words off the icon. The accessible name goes without it, so
    // "Save" is shown as " Save" but read as "Save".
    auto* b = new QPushButton(QLatin1Char(' ') + text);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    if (primary)
        Theme::setStyleClass(b, QStringLiteral("primary"));
    // Owned by the button; keeps the icon tinted with the theme.
    new IconSpin(b, icon, metrics::iconSmall,
                 [primary](const ThemeTokens& t) { return primary ? t.onAccent : t.text; });
    return b;
}

// Can be negative when the title is long and the screen narrow.
int headerButtonRoom(int screenWidth, const PageHeader* header, const QWidget* refresh) {
    const int title = QFontMetrics(Theme::font(TextRole::PageTitle)).horizontalAdvance(header->title());
    return screenWidth - 2 * metrics::pageMargin - 2 * metrics::cardPadding - 44 - 2 * metrics::space4 -
           title - refresh->sizeHint().width();
}

QPushButton* viewButton(QWidget* bar, const QString& objectName) {
    auto* b = new QPushButton(bar);
    b->setObjectName(objectName);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void showViewButton(QPushButton* button, const QString& text, bool current) {
    button->setText(text);
    button->setChecked(current);
    const QString styleClass = current ? QStringLiteral("primary") : QString();
    // Restyles only when the class really changes, so this can be called on every update.
    if (button->property("class").toString() != styleClass)
        Theme::setStyleClass(button, styleClass);
}

void placeInColumns(QGridLayout* grid, const QList<QWidget*>& widgets, qsizetype count, int columns,
                    int maxColumns) {
    // Every widget is taken out first, so none keeps a cell from an earlier column count. Removal
    // neither hides nor deletes: those past `count` are left for the caller to hide.
    for (QWidget* w : widgets)
        grid->removeWidget(w);
    // A grid remembers its stretches. Going from 4 columns to 2 must reset columns 2 and 3 to 0,
    // or they would still claim width while empty.
    for (int c = 0; c < maxColumns; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Needs `columns` of at least 1 and `count` no larger than the list. With 3 columns, widget 4
    // lands in row 1, column 1.
    for (qsizetype i = 0; i < count; ++i)
        grid->addWidget(widgets[i], int(i) / columns, int(i) % columns);
}

QWidget* formBody(QVBoxLayout** layout) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(metrics::space4);
    if (layout)
        *layout = column;
    return body;
}

void setTabChain(const QList<QWidget*>& inputs) {
    for (qsizetype i = 1; i < inputs.size(); ++i)
        QWidget::setTabOrder(inputs.at(i - 1), inputs.at(i));
}

void addSearchIcon(QLineEdit* edit) {
    QAction* icon = edit->addAction(Theme::icon(QStringLiteral("search"), Theme::tokens().textMuted),
                                    QLineEdit::LeadingPosition);
    // With the action as context, the connection ends when the line edit deletes the action.
    QObject::connect(Theme::instance(), &Theme::changed, icon, [icon] {
        icon->setIcon(Theme::icon(QStringLiteral("search"), Theme::tokens().textMuted));
    });
}

void setTextIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
}

QPushButton* addCancelButton(Modal* modal) {
    QPushButton* cancel = modal->addButton(QStringLiteral("Cancel"));
    QObject::connect(cancel, &QPushButton::clicked, modal, &Modal::requestClose);
    return cancel;
}

// Unlike Cancel, the button gets no click handler here; the caller connects it.
BusyButton* addSubmitButton(Modal* modal, const QString& text, const QString& objectName) {
    auto* submit = new BusyButton(text);
    submit->setObjectName(objectName);
    Theme::setStyleClass(submit, QStringLiteral("primary"));
    submit->setCursor(Qt::PointingHandCursor);
    modal->addFooterWidget(submit);
    modal->setDefaultButton(submit);
    return submit;
}

namespace {

void collectInputs(QLayout* layout, QList<QWidget*>* out);

void collectInputs(QWidget* w, QList<QWidget*>* out) {
    if (!w || w->isWindow())
        return;
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        out->append(w);
    if (w->layout())
        collectInputs(w->layout(), out);
}

void collectInputs(QLayout* layout, QList<QWidget*>* out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            collectInputs(item->widget(), out);
        else if (item->layout())
            collectInputs(item->layout(), out);
    }
}

} // namespace

void tabInReadingOrder(QWidget* container) {
    QList<QWidget*> inputs;
    if (container->layout())
        collectInputs(container->layout(), &inputs);
    for (qsizetype i = 1; i < inputs.size(); ++i)
        QWidget::setTabOrder(inputs.at(i - 1), inputs.at(i));
}

} // namespace zentrova::kit
