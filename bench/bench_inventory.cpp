// The inventory register with 500 items (the screen's limit) loaded: one keystroke in the search box, from
// the key press until the table has re-filtered and repainted. Prints "name value" lines (median and
// worst). The window settles first, as a person's first keystroke comes long after it opened.
#include "admin/inventory_screen.h"
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/app_services.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kItems = 500;
constexpr int kKeystrokes = 240;

class InventoryTransport : public bench::AnswerTransport {
public:
    InventoryTransport() {
        const QStringList names{QStringLiteral("Mathematics textbook"),
                                QStringLiteral("Lab coat"),
                                QStringLiteral("Classroom chair"),
                                QStringLiteral("Projector"),
                                QStringLiteral("Football"),
                                QStringLiteral("School blazer"),
                                QStringLiteral("A4 paper"),
                                QStringLiteral("Generator kit")};
        const QStringList places{QStringLiteral("Library store"), QStringLiteral("Science lab"),
                                 QStringLiteral("Block B"), QStringLiteral("ICT room"),
                                 QStringLiteral("Admin office")};
        QJsonArray items;
        for (int i = 0; i < kItems; ++i) {
            QJsonArray movements;
            for (int m = 0; m < i % 12; ++m)
                movements.append(QJsonObject{
                    {QStringLiteral("date"), QStringLiteral("2026-10-01")},
                    {QStringLiteral("type"), m % 2 ? QStringLiteral("issue") : QStringLiteral("restock")},
                    {QStringLiteral("quantity"), 3},
                    {QStringLiteral("issuedTo"), QStringLiteral("JSS 1")}});
            const int quantity = i % 9 == 0 ? 0 : 5 + i % 40;
            items.append(QJsonObject{
                {QStringLiteral("_id"), QStringLiteral("it%1").arg(i)},
                {QStringLiteral("itemName"), QStringLiteral("%1 %2").arg(names[i % names.size()]).arg(i)},
                {QStringLiteral("category"), QStringLiteral("Textbooks")},
                {QStringLiteral("quantity"), quantity},
                {QStringLiteral("minThreshold"), 8},
                {QStringLiteral("unit"), QStringLiteral("pcs")},
                {QStringLiteral("unitCost"), 1500 + i * 7},
                {QStringLiteral("location"), places[i % places.size()]},
                {QStringLiteral("status"), quantity == 0   ? QStringLiteral("out_of_stock")
                                           : quantity <= 8 ? QStringLiteral("low_stock")
                                                           : QStringLiteral("in_stock")},
                {QStringLiteral("movements"), movements}});
        }
        m_answers.insert(QStringLiteral("/inventory"),
                         QJsonObject{{QStringLiteral("data"), items}, {QStringLiteral("items"), items}});
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);

    QTemporaryDir dir;
    InventoryTransport transport;
    bench::MemoryCommands commands;
    AppServices services(bench::screenOptions(dir.path()), transport, commands);
    QCoro::waitFor(services.start());

    QWidget window;
    window.resize(1280, 900);
    auto* screen = new InventoryScreen(services, QStringLiteral("inventory"), &window);
    screen->resize(window.size());
    window.show();
    for (int i = 0; i < 400 && screen->model().state().items.loading; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (screen->model().state().items.items.size() != kItems) {
        std::fprintf(stderr, "bench_inventory: the register did not load\n");
        return 1;
    }
    QLineEdit* search = screen->search();
    search->setFocus();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window.repaint();

    // Typing and erasing "lab co" moves the table between all 500 rows and a few dozen.
    const QString word = QStringLiteral("lab co");
    std::vector<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < kKeystrokes; ++i) {
        const int step = i % (2 * int(word.size()));
        timer.start();
        if (step < word.size())
            bench::press(search, Qt::Key_A, QString(word[step]));
        else
            bench::press(search, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
        window.repaint();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    bench::print("inventory.search_keystroke_500.ms", bench::median(samples));
    bench::print("inventory.search_keystroke_500.worst_ms",
                 *std::max_element(samples.begin(), samples.end()));
    return 0;
}
