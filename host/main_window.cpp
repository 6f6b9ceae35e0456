#include "host/main_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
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
        m_iconRequested = true;
        QTimer::singleShot(0, this, [] {
            const QIcon icon = applicationIcon();
            if (!icon.isNull())
                QApplication::setWindowIcon(icon);
        });
    }
    return handled;
}

void MainWindow::setContent(QWidget* content) {
    if (content == centralWidget())
        return;
    if (QWidget* previous = takeCentralWidget()) {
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
    QIcon icon;
    const QDir dir(QStringLiteral(":/icons/app"));
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        icon.addFile(file.filePath());
    return icon;
}

} // namespace zentrova
