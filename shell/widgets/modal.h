#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

// A dialog drawn inside the main window: a dimmed, blurred backdrop over the whole window and a panel
// (at most 512 px wide, 768 px when wide, at most 90 % of the window's height) with the title and a
// close button in its head, a scrolling body and right-aligned footer buttons. A press on the
// backdrop, Escape and the close button ask to close; Enter presses the default button; Tab stays
// inside the panel while it is open.
// The text with a break chance (a zero-width space) inside every run of more than 24 characters without
// a space, so a long name wraps inside a dialog's width instead of running past its edge.
QString wrappableText(const QString& text);

class Modal : public QWidget {
    Q_OBJECT
public:
    // `anchor` is any widget of the window to cover; the modal attaches to that window when opened and
    // is deleted when the anchor is.
    explicit Modal(QWidget* anchor, const QString& title = {});

    void setTitle(const QString& title);
    QString title() const;

    // The body scrolls when it is taller than the panel allows. The modal takes ownership and pads it
    // (the margins of the body's own layout are set to 0).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

    // Adds a footer button after the existing ones; `styleClass` is a button class of the theme.
    QPushButton* addButton(const QString& text, const QString& styleClass = {});
    void addFooterWidget(QWidget* widget);
    // Pressed by Enter when the focus is not on another button or a multi-line input.
    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const { return m_default; }
    QPushButton* closeButton() const { return m_close; }

    void setWide(bool wide);
    bool isWide() const { return m_wide; }

    void setOpen(bool open);
    bool isOpen() const { return isVisible(); }
    void open() { setOpen(true); }

    // The panel's place inside the window (for tests and for drawing).
    QRect panelGeometry() const;

public slots:
    // What the backdrop, Escape and the close button do: emits closeRequested and closes.
    void requestClose();

signals:
    void closeRequested();
    void opened();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToWindow();
    void relayout();
    void scheduleRelayout();
    void takeSnapshot();
    void refreshIcons();
    QWidget* firstFocusable() const;

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previousFocus;
    QFrame* m_panel;
    QWidget* m_head;
    QLabel* m_title;
    QPushButton* m_close;
    QScrollArea* m_scroll;
    QWidget* m_bodyHost;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_footer;
    QHBoxLayout* m_footerLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_default = nullptr;
    QPixmap m_backdrop;
    QPixmap m_backdropShown; // m_backdrop scaled to the overlay once, so a repaint is a plain copy
    bool m_wide = false;
    bool m_relayoutQueued = false;
};

} // namespace zentrova
