#include "shell/widgets/modal.h"

#include "shell/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace zentrova {

namespace {

constexpr int kWindowMargin = 24; // least room between the panel and the window's edge
constexpr int kBlurDownscale = 4; // the backdrop is blurred at a quarter of its size
constexpr int kBlurRadius = 3;    // box radius in downscaled pixels, applied twice

// One box-blur pass along rows (`horizontal`) or columns of a premultiplied ARGB image.
void boxBlur(QImage& img, int radius, bool horizontal) {
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // Pixels are overwritten while the window still needs their old values, so each line is copied
    // out first.
    QList<quint32> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb* {
            return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l)) + i
                              : reinterpret_cast<QRgb*>(img.scanLine(i)) + l;
        };
        for (int i = 0; i < length; ++i)
            line[i] = *at(i);
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int i, int sign) {
            // Positions past either end repeat the edge pixel, so borders do not fade to
            // transparent. This needs at least one pixel per line, which takeSnapshot ensures.
            const QRgb px = line[std::clamp(i, 0, length - 1)];
            sum[0] += sign * qAlpha(px);
            sum[1] += sign * qRed(px);
            sum[2] += sign * qGreen(px);
            sum[3] += sign * qBlue(px);
        };
        // Fills the window for pixel 0. With radius 3 it holds 7 samples: pixel 0 four times (for
        // -3 to 0), then pixels 1, 2 and 3.
        for (int i = -radius; i <= radius; ++i)
            add(i, 1);
        const int n = 2 * radius + 1;
        // The sums slide along instead of being added up anew: after pixel 10 at radius 3, pixel 7
        // leaves and pixel 14 enters. The cost per pixel is the same for every radius.
        for (int i = 0; i < length; ++i) {
            *at(i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

// Widgets for which Enter has its own meaning, a press or a line break, so it must not trigger the
// default button.
bool takesEnterItself(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QTextEdit*>(w);
}

} // namespace

Modal::Modal(QWidget* anchor, const QString& title)
    : QWidget(anchor ? anchor->window() : nullptr)
    , m_anchor(anchor)
    , m_panel(new QFrame(this))
    , m_head(new QWidget(m_panel))
    , m_title(new QLabel(wrappableText(title), m_head))
    , m_close(new QPushButton(m_head))
    , m_scroll(new QScrollArea(m_panel))
    , m_bodyHost(new QWidget)
    , m_bodyLayout(new QVBoxLayout(m_bodyHost))
    , m_footer(new QWidget(m_panel))
    , m_footerLayout(new QHBoxLayout(m_footer)) {
    hide();
    setAttribute(Qt::WA_NoSystemBackground);
    // Every paint covers the whole window (the blurred snapshot or the background, then the scrim): the
    // widgets under it need no repaint when the dialog's content changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);

    Theme::setStyleClass(m_panel, QStringLiteral("dialog"));
    m_panel->setAccessibleName(title);

    Theme::setStyleClass(m_title, QStringLiteral("card-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    Theme::setStyleClass(m_close, QStringLiteral("icon"));
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setIconSize(QSize(metrics::iconSmall + 2, metrics::iconSmall + 2));
    connect(m_close, &QPushButton::clicked, this, &Modal::requestClose);
    auto* head = new QHBoxLayout(m_head);
    head->setContentsMargins(metrics::cardPadding, metrics::space4, metrics::space3, metrics::space2);
    head->setSpacing(metrics::space3);
    head->addWidget(m_title, 1);
    head->addWidget(m_close, 0, Qt::AlignTop);

    m_bodyLayout->setContentsMargins(metrics::cardPadding, metrics::space1, metrics::cardPadding,
                                     metrics::space4);
    m_bodyLayout->setSpacing(metrics::space3);
    Theme::setStyleClass(m_scroll, QStringLiteral("plain"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_bodyHost);
    m_bodyHost->installEventFilter(this);

    m_footerLayout->setContentsMargins(metrics::cardPadding, metrics::space3, metrics::cardPadding,
                                       metrics::cardPadding);
    m_footerLayout->setSpacing(metrics::space2);
    m_footerLayout->addStretch(1);
    m_footer->hide();

    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0); // the stylesheet's border insets the frame
    panel->setSpacing(0);
    panel->addWidget(m_head);
    panel->addWidget(m_scroll, 1);
    panel->addWidget(m_footer);

    connect(Theme::instance(), &Theme::changed, this, &Modal::refreshIcons);
    refreshIcons();
    // The modal lives in the window, not in the screen that made it: it goes when that screen goes.
    if (anchor) {
        connect(anchor, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
}

QString wrappableText(const QString& text) {
    constexpr int kRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / kRun);
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kRun) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

void Modal::setTitle(const QString& title) {
    m_title->setText(wrappableText(title));
    setAccessibleName(title);
    m_panel->setAccessibleName(title);
    scheduleRelayout();
}

QString Modal::title() const {
    return QString(m_title->text()).remove(QChar(0x200B));
}

// The modal owns the body: a replaced one is deleted once control returns to the event loop. Null
// leaves the body area empty, and passing the current body again changes nothing.
void Modal::setBody(QWidget* body) {
    if (m_body == body)
        return;
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    if (body) {
        // The panel gives the body its padding, so its content lines up with the title.
        if (body->layout())
            body->layout()->setContentsMargins(0, 0, 0, 0);
        m_bodyLayout->addWidget(body);
        body->installEventFilter(this);
    }
    scheduleRelayout();
}

QPushButton* Modal::addButton(const QString& text, const QString& styleClass) {
    auto* b = new QPushButton(text, m_footer);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(b, styleClass);
    addFooterWidget(b);
    return b;
}

void Modal::addFooterWidget(QWidget* widget) {
    widget->setParent(m_footer);
    m_footerLayout->addWidget(widget);
    m_footer->show();
    scheduleRelayout();
}

void Modal::setDefaultButton(QPushButton* button) {
    m_default = button;
}

void Modal::setWide(bool wide) {
    m_wide = wide;
    scheduleRelayout();
}

void Modal::setOpen(bool open) {
    // Repeating the current state emits no second opened or closed.
    if (open == isVisible())
        return;
    if (open) {
        // Done on each opening, since the anchor may have moved to another window.
        attachToWindow();
        if (!m_window)
            return;
        QWidget* focus = QApplication::focusWidget();
        // Remembered before the focus moves; a widget inside the modal is no use to return to.
        m_previousFocus = focus && !isAncestorOf(focus) ? focus : nullptr;
        // The order matters: relayout measures against this geometry, and the picture and the
        // panel's place must be ready before the first paint.
        setGeometry(m_window->rect());
        takeSnapshot();
        relayout();
        show();
        raise();
        if (QWidget* first = firstFocusable())
            first->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        emit opened();
    } else {
        hide();
        // A full-window picture is not worth holding while closed, and the next opening takes a
        // fresh one.
        m_backdrop = {};
        m_backdropShown = {};
        if (m_previousFocus && m_previousFocus->isVisible())
            m_previousFocus->setFocus(Qt::OtherFocusReason);
        // Emitted last, when the modal is hidden and the focus is back, so a handler may clear the
        // content or open it again.
        emit closed();
    }
}

void Modal::requestClose() {
    if (!isVisible())
        return;
    // Handlers run while the modal is still open. If one closes it, the next call finds it hidden
    // and closed is not emitted twice.
    emit closeRequested();
    setOpen(false);
}

QRect Modal::panelGeometry() const {
    return m_panel->geometry();
}

void Modal::attachToWindow() {
    QWidget* window = m_anchor ? m_anchor->window() : parentWidget();
    if (!window)
        return;
    if (window != m_window) {
        // The old window's resizes must no longer move this overlay.
        if (m_window)
            m_window->removeEventFilter(this);
        if (parentWidget() != window)
            setParent(window);
        m_window = window;
        window->installEventFilter(this);
    }
}

void Modal::takeSnapshot() {
    if (!m_window || m_window->size().isEmpty())
        return;
    // The window's own background and every child but this overlay; another open dialog is included,
    // so a confirmation over a dialog blurs both.
    const qreal dpr = m_window->devicePixelRatioF();
    QImage full(m_window->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    full.setDevicePixelRatio(dpr);
    full.fill(Theme::tokens().bg);
    {
        QPainter p(&full);
        // Without DrawChildren, which would draw the overlay too; the loop below adds the other
        // children one by one.
        m_window->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        for (QObject* o : m_window->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != this && !w->isWindow() && w->isVisible())
                w->render(&p, w->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
    }
    // The size comes from logical pixels: a 1200 x 800 window gives 300 x 200 at any pixel ratio.
    // Radius 3 then reaches 12 window pixels per pass, 24 over both, for a fraction of the work at
    // full size.
    QImage small = full.scaled(std::max(1, m_window->width() / kBlurDownscale),
                               std::max(1, m_window->height() / kBlurDownscale), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(small, kBlurRadius, true);
        boxBlur(small, kBlurRadius, false);
    }
    m_backdrop = QPixmap::fromImage(small);
    // paintEvent compares sizes only, so without this a new picture of the same size would not
    // appear.
    m_backdropShown = {};
}

void Modal::relayout() {
    m_relayoutQueued = false;
    if (!parentWidget())
        return;
    const QRect area = rect();
    const int maxWidth = m_wide ? metrics::modalWideWidth : metrics::modalWidth;
    // A 400 px wide window leaves at most 352 px for the panel; the floor of 1 covers windows
    // narrower than the margins.
    const int width = std::max(1, std::min(maxWidth, area.width() - 2 * kWindowMargin));
    const int maxHeight = std::max(1, int(area.height() * 0.9));

    // Wrapped text needs more height when narrow, which the plain size hint does not tell.
    const auto heightFor = [](QWidget* w, int forWidth) {
        return w->hasHeightForWidth() ? w->heightForWidth(forWidth) : w->sizeHint().height();
    };
    // The stylesheet's border counts in the margins only once the style is applied, which may not
    // have happened before the first showing.
    m_panel->ensurePolished();
    const QMargins frame = m_panel->contentsMargins() + m_panel->layout()->contentsMargins();
    const int inner = width - frame.left() - frame.right();
    // The body is measured by its content, not by the scroll area around it. If the sum passes 90%
    // of the window's height, the panel stops there and the body scrolls.
    int wanted = frame.top() + frame.bottom() + heightFor(m_head, inner) + heightFor(m_bodyHost, inner);
    // This also runs before the modal is shown, when isVisible would be false for the footer.
    if (!m_footer->isHidden())
        wanted += heightFor(m_footer, inner);
    const int height = std::min(maxHeight, wanted);
    m_panel->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2,
                         width, height);
    // The overlay paints the panel's shadow, so it must follow the panel.
    update();
}

void Modal::scheduleRelayout() {
    // Several changes in a row, such as adding three buttons, lead to one relayout after control
    // returns to the event loop.
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    QMetaObject::invokeMethod(this, &Modal::relayout, Qt::QueuedConnection);
}

void Modal::refreshIcons() {
    m_close->setIcon(Theme::icon(QStringLiteral("x"), Theme::tokens().textMuted));
    // The picture holds the old theme's colours. While closed there is none to renew.
    if (isVisible())
        takeSnapshot();
}

QWidget* Modal::firstFocusable() const {
    // The first input of the body in Tab order, else the default button, else the close button.
    for (QWidget* w = m_bodyHost->nextInFocusChain(); w && w != m_bodyHost && m_bodyHost->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_bodyHost) &&
            !qobject_cast<QAbstractButton*>(w))
            return w;
    }
    if (m_default && m_default->isEnabled())
        return m_default;
    return m_close;
}

void Modal::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = Theme::tokens();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_backdrop.isNull()) {
        const QSize device = size() * devicePixelRatioF();
        // The enlarged copy is kept until the size or the picture changes, so repaints for content
        // changes only draw it.
        if (m_backdropShown.size() != device) {
            m_backdropShown = m_backdrop.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_backdropShown.setDevicePixelRatio(devicePixelRatioF());
        }
        p.drawPixmap(0, 0, m_backdropShown);
    } else
        p.fillRect(rect(), t.bg);
    p.fillRect(rect(), t.scrim);

    // Soft shadow: 0 8 24 in the shadow colour, built from widening, fading rounded rectangles.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF panel = QRectF(m_panel->geometry()).translated(0, 8);
    constexpr int steps = 12;
    // From the widest rectangle, 24 px out, to the narrowest, 2 px out; they overlap, so the
    // shadow deepens towards the panel.
    for (int i = steps; i >= 1; --i) {
        const qreal spread = 24.0 * i / steps;
        QColor c = t.shadow;
        // The weights of the 12 steps add up to 1: the widest gets 1/13 * 2/12, about 0.013, the
        // narrowest 12/13 * 2/12, about 0.154. Stacked, they come close to the shadow colour's own
        // alpha.
        c.setAlphaF(float(t.shadow.alphaF() * (1.0 - qreal(i) / (steps + 1)) * 2.0 / steps));
        p.setBrush(c);
        p.drawRoundedRect(panel.adjusted(-spread, -spread, spread, spread), metrics::radiusCard + spread,
                          metrics::radiusCard + spread);
    }
}

void Modal::mousePressEvent(QMouseEvent* event) {
    // Presses inside the panel that no child took land here too; only the backdrop closes.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        requestClose();
    // Keeps the press from travelling on to the window underneath.
    event->accept();
}

void Modal::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        requestClose();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* focus = QApplication::focusWidget();
        // A focused button wins over the default one, so Enter on Cancel presses Cancel; if it is
        // disabled, nothing is pressed.
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && isAncestorOf(button)) {
            if (button->isEnabled())
                button->click();
        } else if (!(focus && takesEnterItself(focus)) && m_default && m_default->isEnabled() &&
                   m_default->isVisible()) {
            m_default->click();
        }
        // Taken even when no button was pressed, so Enter does not reach the window behind.
        event->accept();
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

bool Modal::focusNextPrevChild(bool next) {
    // Walk the window's focus chain but only stop on widgets of this panel, so Tab cycles inside it.
    QWidget* start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = m_close;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Widgets with a focus proxy are skipped, as they would hand the focus on to another
        // widget. The starting widget is tested last, so a lone stop keeps the focus.
        if (w != this && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return false;
}

bool Modal::eventFilter(QObject* watched, QEvent* event) {
    // Same order as in setOpen, so the picture and the panel fit the new size. Resizes while
    // closed need nothing, as opening measures again.
    if (watched == m_window && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(m_window->rect());
        takeSnapshot();
        relayout();
    } else if ((watched == m_bodyHost || watched == m_body) && event->type() == QEvent::LayoutRequest) {
        // The content changed its size needs, for example when an error message appears in the
        // body.
        scheduleRelayout();
    }
    // Events are only observed here and still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

} // namespace zentrova
