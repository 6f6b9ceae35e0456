#include "core/list_pages.h"

#include "core/json_util.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace zentrova {

namespace {

// A service that keeps announcing pages is not followed past this many.
constexpr int kMostPages = 1000;

std::optional<qint64> wholeNumber(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble() && v.toDouble() >= 0)
        return qint64(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok && n >= 0)
            return n;
    }
    return std::nullopt;
}

std::optional<int> pageNumber(const QJsonObject& o, const char* key) {
    const std::optional<qint64> n = wholeNumber(o, key);
    if (!n || *n > kMostPages * 1000LL)
        return std::nullopt;
    return int(*n);
}

QString idOf(const QJsonValue& record) {
    return record.toObject().value(QLatin1String("_id")).toString();
}

bool approximate(const ApiResponse& r) {
    return !r.data.isObject() || r.data.toObject().value(QLatin1String("_offlineApproximate")).toBool();
}

// `body` with its list members holding `items`; when `everything`, announcing one page that holds them all.
QJsonValue withRecords(const QJsonValue& body, const QString& member, const QJsonArray& items,
                       bool everything) {
    if (!body.isObject())
        return items;
    QJsonObject o = body.toObject();
    if (!member.isEmpty() && o.value(member).isArray())
        o.insert(member, items);
    if (o.value(QLatin1String("data")).isArray())
        o.insert(QStringLiteral("data"), items);
    if (everything && o.value(QLatin1String("pagination")).isObject()) {
        QJsonObject p = o.value(QLatin1String("pagination")).toObject();
        p.insert(QStringLiteral("total"), items.size());
        p.insert(QStringLiteral("page"), 1);
        p.insert(QStringLiteral("totalPages"), 1);
        p.insert(QStringLiteral("hasNextPage"), false);
        p.remove(QStringLiteral("hasNext"));
        p.insert(QStringLiteral("nextPage"), QJsonValue::Null);
        o.insert(QStringLiteral("pagination"), p);
    }
    return o;
}

} // namespace

bool PageNotice::announcesMore(qsizetype loaded) const {
    if (hasNext)
        return *hasNext;
    if (nextPage)
        return true;
    if (totalPages && page)
        return *page < *totalPages;
    if (total)
        return loaded < *total;
    return false;
}

qint64 PageNotice::expected(int limit) const {
    if (total)
        return *total;
    if (totalPages && limit > 0)
        return qint64(*totalPages) * limit;
    return 0;
}

std::optional<PageNotice> pageNoticeOf(const QJsonValue& body) {
    const QJsonValue member = body.toObject().value(QLatin1String("pagination"));
    if (!member.isObject())
        return std::nullopt;
    const QJsonObject p = member.toObject();
    PageNotice notice;
    notice.total = wholeNumber(p, "total");
    notice.page = pageNumber(p, "page");
    notice.totalPages = pageNumber(p, "totalPages");
    for (const char* key : {"hasNextPage", "hasNext"}) {
        const QJsonValue v = p.value(QLatin1String(key));
        if (v.isBool()) {
            notice.hasNext = v.toBool();
            break;
        }
    }
    notice.nextPage = pageNumber(p, "nextPage");
    return notice;
}

QJsonArray listRecords(const QJsonValue& body, const QString& member) {
    if (!member.isEmpty()) {
        const QJsonValue named = body.toObject().value(member);
        return named.isArray() ? named.toArray() : QJsonArray();
    }
    const QJsonValue data = json::unwrap(body);
    return data.isArray() ? data.toArray() : QJsonArray();
}

int limitOf(const ApiRequest& request) {
    for (const auto& [name, value] : request.params) {
        if (name == QLatin1String("limit"))
            return value.isString() ? value.toString().toInt() : value.toInt();
    }
    return 0;
}

ApiRequest pageRequest(const ApiRequest& first, int page) {
    ApiRequest next = first;
    const auto it = std::find_if(next.params.begin(), next.params.end(),
                                 [](const auto& p) { return p.first == QLatin1String("page"); });
    if (it != next.params.end())
        it->second = page;
    else
        next.params.append({QStringLiteral("page"), page});
    return next;
}

QCoro::Task<WholeList> readWholeList(ApiClient* api, ApiRequest first, QString member,
                                     PageProgressFn progress) {
    const int limit = limitOf(first);
    QCoro::Task<ApiResponse> opening = api->request(first);
    WholeList whole;
    whole.response = co_await opening;
    whole.pagesRead = 1;
    const bool fromCache = whole.response.isFromOfflineCache();
    QSet<QString> seen;
    // A record that moved to a later page while the pages were read is kept once.
    const auto add = [&whole, &seen](const QJsonArray& records, bool later) {
        qsizetype added = 0;
        for (const QJsonValue& r : records) {
            const QString id = idOf(r);
            if (!id.isEmpty()) {
                if (later && seen.contains(id))
                    continue;
                seen.insert(id);
            }
            whole.items.append(r);
            ++added;
        }
        return added;
    };
    add(listRecords(whole.response.data, member), false);

    std::optional<PageNotice> notice = pageNoticeOf(whole.response.data);
    int page = notice && notice->page ? std::max(1, *notice->page) : 1;
    qsizetype lastPageSize = whole.items.size();
    while (notice && notice->announcesMore(whole.items.size())) {
        if (whole.pagesRead >= kMostPages) {
            whole.partial = true;
            break;
        }
        if (progress)
            progress(whole.items.size(), notice->expected(limit));
        const int next = notice->nextPage && *notice->nextPage > page ? *notice->nextPage : page + 1;
        ApiResponse answer;
        try {
            QCoro::Task<ApiResponse> reading = api->request(pageRequest(first, next));
            answer = co_await reading;
        } catch (const std::exception&) {
            whole.partial = true; // what was read stands, said to be partial
            break;
        }
        // A live list is never patched with offline copies, nor any list with a copy of another page.
        if (answer.isFromOfflineCache() && (!fromCache || approximate(answer))) {
            whole.partial = true;
            break;
        }
        ++whole.pagesRead;
        const QJsonArray records = listRecords(answer.data, member);
        lastPageSize = records.size();
        if (add(records, true) == 0) {
            whole.partial = true; // more announced, nothing new sent
            break;
        }
        page = next;
        notice = pageNoticeOf(answer.data);
    }
    if (!notice) {
        // Nothing said about more: a page as long as the limit may not be the last.
        whole.partial = whole.partial || (limit > 0 && lastPageSize >= limit);
    } else if (!whole.partial && notice->total && whole.items.size() < *notice->total) {
        whole.partial = true;
    }

    if (whole.pagesRead > 1)
        whole.response.data = withRecords(whole.response.data, member, whole.items, !whole.partial);
    if (!fromCache && !whole.partial && whole.pagesRead > 1)
        api->keepAnswer(first, whole.response.data);
    co_return whole;
}

} // namespace zentrova
