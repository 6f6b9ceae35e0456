#pragma once

#include "core/api_client.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zentrova {

// What a list answer's `pagination` member says about the records beyond it. Any member may be missing.
struct PageNotice {
    std::optional<qint64> total;   // `total`: every record the service holds for the request
    std::optional<int> page;       // `page`: this answer's page, from 1
    std::optional<int> totalPages; // `totalPages`
    std::optional<bool> hasNext;   // `hasNextPage`, else `hasNext`
    std::optional<int> nextPage;   // `nextPage` (null on the last page)

    // True when the notice announces records after this page, `loaded` of them read so far.
    bool announcesMore(qsizetype loaded) const;
    // The number of records the service announced; 0 when it did not say.
    qint64 expected(int limit) const;
};

// The body's `pagination` object; none when the body has none.
std::optional<PageNotice> pageNoticeOf(const QJsonValue& body);

// The records of one list answer: the body's `member` (none when it is not a list); without a member, the
// envelope's data when it is a list (the body itself for a bare list).
QJsonArray listRecords(const QJsonValue& body, const QString& member);

// A list read across every page its answers announced.
struct WholeList {
    // The first answer, its body holding every record read (in `member` and in `data` where the answer
    // had them); the offline-cache markers of a first answer from the cache are kept.
    ApiResponse response;
    QJsonArray items;
    // More records may exist than `items`: an answer held the request's limit and announced nothing, or a
    // page announced was not read (refused, unanswered, or only an approximate offline copy).
    bool partial = false;
    int pagesRead = 0;
};

// Loaded records and the number announced (0 when unknown), after each page while more are to come.
using PageProgressFn = std::function<void(qsizetype loaded, qint64 total)>;

// Reads `first` (a GET with `limit`) and then, while the answers announce more, the same request with
// `page` 2, 3, ... Records repeated across pages (same `_id`) are kept once. When the first answer came
// from the service and every page was read, the whole list is kept in the offline cache under the first
// request, so that it is answered whole offline. Raises the client's failure of the first page only.
QCoro::Task<WholeList> readWholeList(ApiClient* api, ApiRequest first, QString member,
                                     PageProgressFn progress = {});

// The request for page `page` of `first`.
ApiRequest pageRequest(const ApiRequest& first, int page);
// The request's `limit`; 0 when it has none.
int limitOf(const ApiRequest& request);

} // namespace zentrova
