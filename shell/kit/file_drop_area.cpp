/*
 * Turns clicks, keys and drags on a dashed box into two signals: clicked, which asks for a file,
 * and fileDropped, which carries a local path. The box itself neither opens a chooser nor reads a
 * file; that is left to whoever connects. acceptedFile decides both whether a drag may enter and
 * which path a drop delivers, so the two answers agree.
 */
#include "shell/kit/file_drop_area.h"

#include "shell/theme.h"
#include "shell/widgets/icon_label.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zentrova {

namespace {

const StyleRules kStyle(QStringLiteral(
    "QFrame[fileDropArea=\"true\"] { border: 2px dashed @border@; border-radius: 12px;"
    " background: @surface-muted@; }"
    "QFrame[fileDropArea=\"true\"][highlighted=\"true\"] { border-color: @accent@; background: "
    "@accent-soft@; }"
    "QFrame[fileDropArea=\"true\"]:hover, QFrame[fileDropArea=\"true\"]:focus { border-color: @accent@; }"));

} // namespace

FileDropArea::FileDropArea(const QString& icon, const QString& title, const QString& hint,
                           QStringList suffixes, QWidget* parent)
    : QFrame(parent)
    , m_suffixes(std::move(suffixes)) {
    // The style rules above select on this property, so other frames keep their own look.
    setProperty("fileDropArea", true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
    setMinimumHeight(160);
    setAccessibleName(title);
    setAccessibleDescription(hint);

    auto* iconLabel = new IconLabel(
        icon, 32, [](const ThemeTokens& t) { return t.accent; }, this);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont strong = Theme::font(TextRole::Body);
    strong.setWeight(QFont::DemiBold);
    titleLabel->setFont(strong);
    auto* hintLabel = new QLabel(hint, this);
    hintLabel->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(hintLabel, QStringLiteral("caption"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::space4, metrics::space5, metrics::space4, metrics::space5);
    layout->setSpacing(metrics::space1);
    layout->addStretch(1);
    // The cast gives the braced list a single element type, since IconLabel and QLabel pointers
    // would not deduce to one.
    for (QLabel* l : {static_cast<QLabel*>(iconLabel), titleLabel, hintLabel}) {
        l->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the labels to the frame, so a click on the text or icon counts
        // as a click on the box.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(l, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    setProperty("highlighted", false);
}

QString FileDropArea::acceptedFile(const QMimeData* mime) const {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls()) {
        // suffix() is the part after the last dot: "Scan.PDF" is looked up as "pdf" and "a.tar.gz"
        // as "gz". The given suffixes must therefore be lower case and have no dot.
        if (url.isLocalFile() && m_suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            return url.toLocalFile();
    }
    return {};
}

void FileDropArea::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even when the pointer has left it; the
    // rect test lets the user drag off the box to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

void FileDropArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked();
        // Skipping the base class keeps the key event accepted, so Enter does not travel on to a
        // parent such as a dialog.
        return;
    }
    QFrame::keyPressEvent(event);
}

void FileDropArea::dragEnterEvent(QDragEnterEvent* event) {
    // An unaccepted drag gets no drop event, so files with other suffixes are refused while still
    // in the air.
    if (!acceptedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        setHighlighted(true);
    }
}

void FileDropArea::dragLeaveEvent(QDragLeaveEvent* event) {
    setHighlighted(false);
    QFrame::dragLeaveEvent(event);
}

void FileDropArea::dropEvent(QDropEvent* event) {
    // A drop arrives in place of a leave event, so the highlight has to be cleared here too,
    // before the early return.
    setHighlighted(false);
    const QString path = acceptedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    emit fileDropped(path);
}

void FileDropArea::setHighlighted(bool on) {
    m_highlighted = on;
    Theme::setStyleProperty(this, "highlighted", on);
}

} // namespace zentrova
