#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Zentrova - School Management System"));
    w.resize(1280, 840);
    w.show();
    return app.exec();
}
