#include "shell/update/update_dialog.h"

#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/status_chip.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {

using Status = UpdaterStore::Status;
using update_text::Button;

constexpr int kTileSize = 40;
constexpr int kTileIcon = 20;
constexpr int kNotesMaxHeight = 168;

// A button label shows '&' only when it is doubled.
QString buttonLabel(const QString& text) {
    // "Relaunch & Apply" becomes "Relaunch && Apply", which Qt draws with one ampersand instead of
    // underlining the next character.
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

// tileTone() can also give "accent", which has no rule here, so the first rule's soft accent fill
// stays in force.
const StyleRules kStyle(QStringLiteral("#updateTile { background: @accent-soft@; border-radius: 10px; }"
                                       "#updateTile[tone=\"good\"] { background: @good-bg@; }"
                                       "#updateTile[tone=\"bad\"] { background: @bad-bg@; }"));

// These names must match the tone values in kStyle, and the cases must match those of
// tileColours(), or the icon and its tile would disagree.
QString tileTone(Status status) {
    switch (status) {
    case Status::Error:
        return QStringLiteral("bad");
    case Status::Downloaded:
        return QStringLiteral("good");
    default:
        return QStringLiteral("accent");
    }
}

// refreshLook() takes only the text colour from the pair, for the icon; the tile's fill comes from
// kStyle.
TonePair tileColours(Status status, const ThemeTokens& t) {
    switch (status) {
    case Status::Error:
        return t.bad;
    case Status::Downloaded:
        return t.good;
    default:
        return {t.accent, t.accentSoft};
    }
}

} // namespace

// The store is kept by reference, so it must outlive the dialog.
UpdateDialog::UpdateDialog(UpdaterStore& store, QWidget* anchor)
    : Modal(anchor, update_text::title(store.state().status))
    , m_store(store) {
    setObjectName(QStringLiteral("updateDialog"));
    // All three build steps come before the first render(), which uses their widgets without null
    // checks.
    buildHead();
    setBody(buildBody());
    buildButtons();

    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 40 ms makes a full turn in 30 ticks, or 1.2 seconds. The remainder
        // keeps the angle between 0 and 348.
        m_angle = (m_angle + 12) % 360;
        refreshLook();
    });
    connect(&store, &UpdaterStore::changed, this, &UpdateDialog::render);
    // Only the store is told; the dialog itself closes in render(), once the state says it is no
    // longer open.
    connect(this, &Modal::closeRequested, this, [this] { m_store.setModalOpen(false); });
    connect(Theme::instance(), &Theme::changed, this, &UpdateDialog::refreshLook);
    // Fills the widgets without waiting for a change, and opens the notice at once if the store
    // already wants it open.
    render();
}

void UpdateDialog::buildHead() {
    // The notice's head carries an icon tile and a version line under the title, so the modal's own title
    // label gives way to a richer column beside the close button.
    QWidget* head = closeButton()->parentWidget();
    // Gives null when the head has no layout or one that is not a box, hence the test below.
    auto* row = qobject_cast<QBoxLayout*>(head->layout());
    m_tile = new QLabel(head);
    m_tile->setObjectName(QStringLiteral("updateTile"));
    m_tile->setFixedSize(kTileSize, kTileSize);
    m_tile->setAlignment(Qt::AlignCenter);
    m_headTitle = new QLabel(head);
    Theme::setStyleClass(m_headTitle, QStringLiteral("card-title"));
    m_headTitle->setTextFormat(Qt::PlainText);
    m_headTitle->setWordWrap(true);
    m_headTitle->setObjectName(QStringLiteral("updateTitle"));
    m_version = new QLabel(head);
    Theme::setStyleClass(m_version, QStringLiteral("caption"));
    // The version line holds text from the update's data, so any markup in it is shown literally.
    m_version->setTextFormat(Qt::PlainText);
    m_version->setObjectName(QStringLiteral("updateVersion"));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // This stretch and the one after the version centre the two lines vertically beside the tile,
    // also when the version line is hidden.
    column->addStretch();
    column->addWidget(m_headTitle);
    column->addWidget(m_version);
    column->addStretch();

    if (row) {
        // The three new labels are already children of the head, so they must be skipped here or
        // they would be hidden along with the modal's own title.
        for (QLabel* own : head->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (own != m_tile && own != m_headTitle && own != m_version)
                own->hide();
        }
        // Positions 0 and 1 put the tile and the column ahead of what the row already holds; the
        // stretch of 1 gives the column the spare width.
        row->insertWidget(0, m_tile, 0, Qt::AlignTop);
        row->insertLayout(1, column, 1);
    } else { // a head without a layout: the tile and the column open the body instead
        m_tile->hide();
    }
}

QWidget* UpdateDialog::buildBody() {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(metrics::space3);

    // Error: a red box with the bold lead-in and the installer's text.
    auto* errorBox = new QFrame(body);
    Theme::setStyleClass(errorBox, QStringLiteral("banner"));
    Theme::setStyleProperty(errorBox, "tone", toneName(Tone::Bad));
    auto* errorRow = new QHBoxLayout(errorBox);
    errorRow->setContentsMargins(metrics::space3, 10, metrics::space4, 10);
    errorRow->setSpacing(10);
    auto* errorIcon = new IconLabel(
        QStringLiteral("alert-triangle"), metrics::iconSmall, [](const ThemeTokens& t) { return t.bad.text; },
        errorBox);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(errorBox);
    m_errorText->setTextFormat(Qt::RichText);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorText->setObjectName(QStringLiteral("updateErrorText"));
    errorRow->addWidget(m_errorText, 1);
    m_errorBox = errorBox;
    layout->addWidget(errorBox);

    // Downloading: percent and sizes on one line, the bar, the note.
    m_downloadBox = new QWidget(body);
    auto* download = new QVBoxLayout(m_downloadBox);
    download->setContentsMargins(0, 0, 0, 0);
    download->setSpacing(metrics::space2);
    auto* figures = new QHBoxLayout;
    m_progress = new QLabel(m_downloadBox);
    m_progress->setObjectName(QStringLiteral("updateProgress"));
    m_progress->setFont(Theme::font(TextRole::Body, true));
    m_sizes = new QLabel(m_downloadBox);
    m_sizes->setObjectName(QStringLiteral("updateSizes"));
    m_sizes->setFont(Theme::font(TextRole::Body, true));
    Theme::setStyleClass(m_sizes, QStringLiteral("muted"));
    figures->addWidget(m_progress);
    figures->addStretch();
    figures->addWidget(m_sizes);
    download->addLayout(figures);
    m_bar = new QProgressBar(m_downloadBox);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    m_bar->setAccessibleName(QStringLiteral("Download progress"));
    download->addWidget(m_bar);
    auto* downloadNote = new QLabel(update_text::downloadingNote(), m_downloadBox);
    Theme::setStyleClass(downloadNote, QStringLiteral("muted"));
    downloadNote->setWordWrap(true);
    download->addWidget(downloadNote);
    layout->addWidget(m_downloadBox);

    // Downloaded: the green verification box and how to apply.
    m_downloadedBox = new QWidget(body);
    auto* done = new QVBoxLayout(m_downloadedBox);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(metrics::space3);
    done->addWidget(new Banner(Tone::Good, QStringLiteral("shield-check"), update_text::verifiedTitle(),
                               m_downloadedBox));
    auto* apply = new QLabel(update_text::verifiedText(), m_downloadedBox);
    apply->setTextFormat(Qt::RichText);
    apply->setWordWrap(true);
    done->addWidget(apply);
    layout->addWidget(m_downloadedBox);

    // Offered: what is new, in a box that keeps the notes' line breaks and scrolls when long.
    m_notesBox = new QWidget(body);
    auto* notes = new QVBoxLayout(m_notesBox);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(metrics::space2);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(metrics::space2);
    auto* heading = new QLabel(update_text::notesHeading(), m_notesBox);
    QFont strong = Theme::font(TextRole::Body);
    strong.setWeight(QFont::DemiBold);
    heading->setFont(strong);
    headingRow->addWidget(heading);
    headingRow->addWidget(new StatusChip(update_text::notesBadge(), Tone::Info, m_notesBox));
    headingRow->addStretch();
    notes->addLayout(headingRow);
    m_notes = new QTextEdit(m_notesBox);
    m_notes->setObjectName(QStringLiteral("updateNotes"));
    m_notes->setReadOnly(true);
    m_notes->setAcceptRichText(false);
    m_notes->setFocusPolicy(Qt::ClickFocus); // Enter and Tab stay with the buttons
    m_notes->setAccessibleName(update_text::notesHeading());
    m_notes->setLineWrapMode(QTextEdit::WidgetWidth);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_notes->installEventFilter(this);
    notes->addWidget(m_notes);
    m_installNote = new QLabel(update_text::seamlessNote(), m_notesBox);
    m_installNote->setObjectName(QStringLiteral("updateInstallNote"));
    m_installNote->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(m_installNote, QStringLiteral("muted"));
    m_installNote->setWordWrap(true);
    notes->addWidget(m_installNote);
    layout->addWidget(m_notesBox);
    return body;
}

void UpdateDialog::buildButtons() {
    // Buttons start without text because render() sets their labels. The icon's name is stored as
    // a property so that refreshLook() can draw it again in the current colour; an empty name
    // means no icon.
    const auto add = [this](Button which, const QString& styleClass, const QString& icon) {
        QPushButton* b = addButton(QString(), styleClass);
        b->setProperty("updateIcon", icon);
        m_buttons.insert(which, b);
        connect(b, &QPushButton::clicked, this, [this, which] { onButton(which); });
        return b;
    };
    add(Button::Later, {}, {});
    add(Button::Close, {}, {});
    add(Button::RetryCheck, QStringLiteral("primary"), QStringLiteral("refresh-cw"));
    // Lucide's arrow-up-circle is not among the compiled-in icons; the plain arrow says the same.
    add(Button::Relaunch, QStringLiteral("primary"), QStringLiteral("arrow-up"));
    add(Button::UpdateNow, QStringLiteral("primary"), QStringLiteral("download"));
    m_installing = new BusyButton;
    Theme::setStyleClass(m_installing, QStringLiteral("primary"));
    addFooterWidget(m_installing);
    // In the map so that render() shows and hides it with the others. It has no updateIcon
    // property, so refreshLook() passes it over, and no click handler.
    m_buttons.insert(Button::Installing, m_installing);
}

// Turns a press into a call on the store. Relaunch and UpdateNow make the same call, so the store
// is not told which of the two was pressed.
void UpdateDialog::onButton(Button which) {
    switch (which) {
    case Button::Close:
    case Button::Later:
        m_store.setModalOpen(false);
        break;
    case Button::RetryCheck:
        m_store.checkForUpdates(false);
        break;
    case Button::Relaunch:
    case Button::UpdateNow:
        m_store.startUpdate();
        break;
    case Button::Installing:
        break;
    }
}

QString UpdateDialog::headTitle() const {
    return m_headTitle->text();
}

QString UpdateDialog::versionText() const {
    // isHidden() tests the label's own flag, which render() sets, so the text is also returned
    // while the dialog as a whole is not on screen.
    return m_version->isHidden() ? QString() : m_version->text();
}

// Closes and opens directly, without changing the store's flag, which still says open. A closed
// notice is left closed.
void UpdateDialog::refreshBackdrop() {
    if (!isOpen())
        return;
    setOpen(false);
    setOpen(true);
}

void UpdateDialog::render() {
    const UpdaterStore::State& s = m_store.state();
    const Status status = s.status;

    const QString title = update_text::title(status);
    setTitle(title); // the panel's accessible name, and a fresh layout pass
    m_headTitle->setText(title);
    const QString version = update_text::versionLine(s);
    m_version->setText(version);
    m_version->setHidden(version.isEmpty());
    closeButton()->setVisible(update_text::canClose(status));

    m_errorBox->setVisible(status == Status::Error);
    m_downloadBox->setVisible(status == Status::Downloading);
    m_downloadedBox->setVisible(status == Status::Downloaded);
    m_notesBox->setVisible(status != Status::Error && status != Status::Downloading &&
                           status != Status::Downloaded);

    m_errorText->setText(QStringLiteral("<b>%1</b> %2")
                             .arg(update_text::errorLead(), update_text::errorText(s).toHtmlEscaped()));
    m_errorBox->setAccessibleName(update_text::errorLead() + u' ' + update_text::errorText(s));
    m_progress->setText(update_text::progressText(s));
    m_sizes->setText(update_text::sizeProgressText(s));
    m_bar->setValue(s.downloadProgress);
    const QString notes = update_text::releaseNotes(s);
    if (m_notes->toPlainText() != notes) {
        m_notes->setPlainText(notes);
        fitNotes();
    }

    m_installNote->setText(update_text::installNote(m_store.installDeferredNote()));
    const QList<Button> shown = update_text::buttons(status, !m_store.installDeferredNote().isEmpty());
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const QString text = update_text::buttonText(it.key(), s);
        if (it.key() != Button::Installing) {
            it.value()->setText(buttonLabel(text));
            it.value()->setAccessibleName(text);
        }
        it.value()->setVisible(shown.contains(it.key()));
    }
    m_installing->setText(buttonLabel(update_text::buttonText(Button::Installing, s)));
    m_installing->setBusy(status == Status::Downloading,
                          buttonLabel(update_text::buttonText(Button::Installing, s)));
    m_installing->setEnabled(false);
    m_installing->setAccessibleName(update_text::buttonText(Button::Installing, s));
    QPushButton* primary = nullptr;
    for (Button b : shown) {
        if (b != Button::Installing && b != Button::Later && b != Button::Close)
            primary = m_buttons.value(b);
    }
    setDefaultButton(primary);

    if (status == Status::Downloading && !m_spin.isActive())
        m_spin.start();
    else if (status != Status::Downloading)
        m_spin.stop();
    refreshLook();

    if (s.isModalOpen != isOpen())
        setOpen(s.isModalOpen);
}

// Redraws what carries a fixed colour, the tile's pixmap and the button icons, from the current
// tokens. It runs on a theme change, after each render() and on each tick of the spin timer.
void UpdateDialog::refreshLook() {
    const ThemeTokens& t = Theme::tokens();
    const Status status = m_store.state().status;
    const TonePair colours = tileColours(status, t);
    Theme::setStyleProperty(m_tile, "tone", tileTone(status));
    // On a screen with ratio 2 the 20 pixel icon is drawn with 40 device pixels a side, so it
    // stays sharp.
    const qreal dpr = devicePixelRatioF();
    QPixmap icon =
        Theme::icon(update_text::iconName(status), colours.text).pixmap(QSize(kTileIcon, kTileIcon), dpr);
    if (status == Status::Downloading) {
        // Turn the arrows about their centre on a canvas of the same size.
        QPixmap turned(icon.size());
        // Must be set before the painter opens, so that the coordinates below are logical: with
        // ratio 2 the canvas is 40 pixels wide but its centre is still at 10.
        turned.setDevicePixelRatio(icon.devicePixelRatio());
        // A new pixmap's content is undefined until it is filled.
        turned.fill(Qt::transparent);
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The transforms apply to the icon in reverse order: its centre (10, 10) moves to the
        // origin, the icon turns there, and then it moves back. Without the shifts it would swing
        // round its top left corner.
        p.translate(kTileIcon / 2.0, kTileIcon / 2.0);
        p.rotate(m_angle);
        p.translate(-kTileIcon / 2.0, -kTileIcon / 2.0);
        p.drawPixmap(0, 0, icon);
        // Ends the painting before the pixmap is copied into icon.
        p.end();
        icon = turned;
    }
    m_tile->setPixmap(icon);
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        // The buttons that have an icon name all have the primary style, hence the onAccent
        // colour.
        const QString name = it.value()->property("updateIcon").toString();
        if (!name.isEmpty())
            it.value()->setIcon(Theme::icon(name, t.onAccent));
    }
}

void UpdateDialog::fitNotes() {
    // As tall as the notes need, up to a limit past which the box scrolls.
    QTextDocument* doc = m_notes->document();
    // The height depends on where lines wrap, so the document gets the visible width before its
    // size is read.
    doc->setTextWidth(m_notes->viewport()->width());
    const QMargins frame = m_notes->contentsMargins();
    const int wanted = int(std::ceil(doc->size().height())) + frame.top() + frame.bottom();
    // Notes that need 30 pixels get 48, 100 stay 100, and 400 become 168 with a scroll bar.
    const int height = std::clamp(wanted, 48, kNotesMaxHeight);
    // A new height sends a resize event, which leads back here through eventFilter(); the test
    // ends that round once the height fits. The minimum is compared too, because the box may have
    // the right height by chance without being fixed to it.
    if (m_notes->height() != height || m_notes->minimumHeight() != height)
        m_notes->setFixedHeight(height);
}

bool UpdateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notes && event->type() == QEvent::Resize)
        fitNotes();
    // Resizes are only observed here; the event still goes on to the modal's own filter.
    return Modal::eventFilter(watched, event);
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
    // The backdrop does not dismiss this notice: only its buttons do.
    event->accept();
}

void UpdateDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed while the notice may not close; every other key, and Escape at other
    // times, is left to Modal.
    if (event->key() == Qt::Key_Escape && !update_text::canClose(m_store.state().status)) {
        event->accept();
        return;
    }
    Modal::keyPressEvent(event);
}

} // namespace zentrova
