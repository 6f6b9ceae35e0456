// The school-fees screen over 5,000 transactions that the service sends in pages of 200: from building the
// screen until the full list is in the table and the window has painted it. The reference is reading the
// same pages with the same client, without the screen, in the same run. Prints "name value" lines.
#include "bench/answer_transport.h"
#include "bench/bench_support.h"
#include "core/api_client.h"
#include "core/app_services.h"
#include "core/auth_store.h"
#include "core/list_pages.h"
#include "core/offline_cache.h"
#include "core/requests.h"
#include "finance/fees_screen.h"
#include "shell/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdio>
#include <memory>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kTransactions = 5000;
constexpr int kPageSize = 200;
constexpr int kRuns = 5;

// The transactions in pages of 200 with `pagination`, each page's body made once; the other reads of the
// screen answered empty, the sign-in answered.
class PagedTransport : public HttpTransport {
public:
    PagedTransport() {
        const QStringList first{QStringLiteral("Chukwuemeka"), QStringLiteral("Adaobi"),
                                QStringLiteral("Fatima"), QStringLiteral("Oluwaseun"),
                                QStringLiteral("Ngozi")};
        const QStringList statuses{QStringLiteral("successful"), QStringLiteral("successful"),
                                   QStringLiteral("pending"), QStringLiteral("cancelled")};
        const int pages = (kTransactions + kPageSize - 1) / kPageSize;
        for (int page = 1; page <= pages; ++page) {
            QJsonArray rows;
            for (int i = (page - 1) * kPageSize; i < std::min(kTransactions, page * kPageSize); ++i) {
                rows.append(QJsonObject{
                    {QStringLiteral("_id"), QStringLiteral("p%1").arg(i)},
                    {QStringLiteral("reference"), QStringLiteral("ZDA-PSK-%1").arg(100000 + i)},
                    {QStringLiteral("studentId"),
                     QJsonObject{{QStringLiteral("firstName"), first[i % first.size()]},
                                 {QStringLiteral("lastName"), QStringLiteral("Okeke")},
                                 {QStringLiteral("registrationNumber"), QStringLiteral("ZDA/2025/%1").arg(i)},
                                 {QStringLiteral("class"),
                                  QJsonObject{{QStringLiteral("code"), QStringLiteral("JSS 1")}}}}},
                    {QStringLiteral("schoolFeesId"),
                     QJsonObject{{QStringLiteral("section"),
                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Junior")}}},
                                 {QStringLiteral("term"),
                                  QJsonObject{{QStringLiteral("term"), QStringLiteral("1st")}}},
                                 {QStringLiteral("session"),
                                  QJsonObject{{QStringLiteral("session"), QStringLiteral("2025/2026")}}}}},
                    {QStringLiteral("amount"), 85000 + (i % 4) * 10000},
                    {QStringLiteral("status"), statuses[i % statuses.size()]},
                    {QStringLiteral("createdAt"), QStringLiteral("2025-09-08T10:15:00.000Z")}});
            }
            const QJsonObject body{
                {QStringLiteral("data"), rows},
                {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("total"), kTransactions},
                                                           {QStringLiteral("page"), page},
                                                           {QStringLiteral("limit"), kPageSize},
                                                           {QStringLiteral("totalPages"), pages},
                                                           {QStringLiteral("hasNextPage"), page < pages}}}};
            m_pages.append(QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        const QJsonObject director{{QStringLiteral("_id"), QStringLiteral("d1")},
                                   {QStringLiteral("firstName"), QStringLiteral("Ada")},
                                   {QStringLiteral("staffType"), QStringLiteral("director")}};
        m_fixed.insert(
            QStringLiteral("/staff/login"),
            QJsonDocument(QJsonObject{{QStringLiteral("data"),
                                       QJsonObject{{QStringLiteral("token"), QStringLiteral("a")},
                                                   {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                   {QStringLiteral("noOfCa"), 2},
                                                   {QStringLiteral("staffMember"), director}}}})
                .toJson(QJsonDocument::Compact));
        for (const char* list : {"schoolFeess", "sessions", "terms", "sections"}) {
            const QString path = QLatin1String(list) == QLatin1String("schoolFeess")
                                     ? QStringLiteral("/schoolfees")
                                     : QStringLiteral("/") + QLatin1String(list).chopped(1);
            m_fixed.insert(path, QJsonDocument(QJsonObject{{QLatin1String(list), QJsonArray{}}}).toJson());
        }
    }

    QCoro::Task<HttpResponse> send(HttpRequest request, CancelToken* cancel) override {
        Q_UNUSED(cancel);
        QString path = request.url.path();
        path.remove(0, path.indexOf(QLatin1String("/api/v1")) + 7);
        HttpResponse response;
        response.status = 200;
        response.headers = {{"Content-Type", "application/json"}};
        if (path == QLatin1String("/payment/get-all-school-fees-transaction")) {
            const int page =
                std::max(1, QUrlQuery(request.url).queryItemValue(QStringLiteral("page")).toInt());
            response.body = m_pages.value(page - 1, QByteArrayLiteral("{\"data\":[]}"));
        } else if (m_fixed.contains(path)) {
            response.body = m_fixed.value(path);
        } else {
            response.status = 404;
            response.body = "{}";
        }
        co_return response;
    }

private:
    QList<QByteArray> m_pages;
    QHash<QString, QByteArray> m_fixed;
};

std::unique_ptr<AppServices> signedIn(const QString& dir, PagedTransport& transport,
                                      bench::MemoryCommands& commands) {
    auto services = std::make_unique<AppServices>(bench::screenOptions(dir), transport, commands);
    QCoro::waitFor(services->start());
    QCoro::waitFor(services->auth().login(QStringLiteral("director@bench.test"), QStringLiteral("pw")));
    return services;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::applyScheme(app, Theme::Scheme::Light);

    PagedTransport transport;
    bench::MemoryCommands commands;
    std::vector<double> reading;
    std::vector<double> opening;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        // The pages alone, through the same client (and its cache writes).
        {
            QTemporaryDir dir;
            const auto services = signedIn(dir.path(), transport, commands);
            timer.start();
            const WholeList whole =
                QCoro::waitFor(readWholeList(&services->api(), requests::feeTransactions(), QString()));
            reading.push_back(timer.nsecsElapsed() / 1e6);
            if (whole.items.size() != kTransactions || whole.partial) {
                std::fprintf(stderr, "bench_fees_paged: the pages did not read whole\n");
                return 1;
            }
            QCoro::waitFor(services->offlineCache().flush());
        }
        // The screen, from its construction to the painted full list.
        {
            QTemporaryDir dir;
            const auto services = signedIn(dir.path(), transport, commands);
            QWidget window;
            window.resize(1280, 900);
            window.show();
            QCoreApplication::processEvents();
            timer.start();
            auto* screen = new FeesScreen(*services, QStringLiteral("payments"), &window);
            screen->resize(window.size());
            screen->show();
            while (screen->model().showsLoading() ||
                   screen->model().state().transactions.items.size() != kTransactions) {
                if (timer.elapsed() > 60000) {
                    std::fprintf(stderr, "bench_fees_paged: the screen did not load the list\n");
                    return 1;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            window.repaint();
            opening.push_back(timer.nsecsElapsed() / 1e6);
            delete screen;
            QCoro::waitFor(services->offlineCache().flush());
        }
    }
    const double screenMs = bench::median(opening);
    const double readMs = bench::median(reading);
    bench::print("fees.load_5000_paged.ms", screenMs);
    bench::print("fees.load_5000_paged.read_only_ms", readMs);
    bench::print("fees.load_5000_paged.ratio_to_read", readMs > 0 ? screenMs / readMs : 0);
    return 0;
}
