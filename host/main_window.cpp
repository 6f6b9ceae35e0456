#include "host/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace zentrova {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zentrova - School Management System"));
    setMinimumSize(minimumInnerSize);
    resize(initialSize);
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // Decoding the icon images costs several milliseconds: the first frame goes out before them.
    if (event->type() == QEvent::UpdateRequest && !m_iconRequested) {
        // Set before the timer fires, so further update requests do not queue the loading again.
        m_iconRequested = true;
        QTimer::singleShot(0, this, [] {
            const QIcon icon = applicationIcon();
            if (!icon.isNull())
                QApplication::setWindowIcon(icon);
        });
    }
    return handled;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::showNotice(const QString& text) {
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setObjectName(QStringLiteral("windowNotice"));
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setAutoFillBackground(true);
        m_notice->setMargin(12);
    }
    m_notice->setText(text);
    m_notice->setAccessibleName(text);
    placeNotice();
    m_notice->show();
    m_notice->raise();
}

QString MainWindow::noticeText() const {
    // isHidden looks at the label's own state, so the text is reported even while the window
    // itself is not shown.
    return m_notice && !m_notice->isHidden() ? m_notice->text() : QString();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeNotice();
}

void MainWindow::placeNotice() {
    if (!m_notice)
        return;
    m_notice->adjustSize();
    // At least 240 wide and centred: in a window 1280 wide, a label of 180 becomes 240 and starts
    // at x = 520.
    const int width = std::max(m_notice->width(), 240);
    m_notice->setGeometry((this->width() - width) / 2, 16, width, m_notice->height());
}

void MainWindow::setContent(QWidget* content) {
    // Setting the current widget again must do nothing, or it would be scheduled for deletion
    // while in use.
    if (content == centralWidget())
        return;
    if (QWidget* previous = takeCentralWidget()) {
        // Hidden at once, as it lives on until the event loop deletes it.
        previous->hide();
        previous->deleteLater();
    }
    setCentralWidget(content);
}

void MainWindow::present() {
    show();
    raise();
    activateWindow();
}

QIcon MainWindow::applicationIcon() {
    // Sizes from the names (icon-<n>.png, icon-<n>@2x.png), so that an image is decoded only when a size
    // is asked for. The 512 px one is for installers and stores: as a window icon it costs a megabyte.
    static const QRegularExpression name(QStringLiteral("^icon-(\\d+)(@2x)?\\.png$"));
    QIcon icon;
    const QDir dir(QStringLiteral(":/icons/app"));
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file.fileName());
        if (!m.hasMatch())
            continue;
        const int side = m.captured(1).toInt() * (m.captured(2).isEmpty() ? 1 : 2);
        if (side <= 256)
            icon.addFile(file.filePath(), QSize(side, side));
    }
    return icon;
}

} // namespace zentrova
