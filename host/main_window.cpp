#include "host/main_window.h"

#include <QDir>
#include <QFileInfo>

namespace zentrova {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Zentrova - School Management System"));
    setMinimumSize(minimumInnerSize);
    resize(initialSize);
    const QIcon icon = applicationIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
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
