#pragma once

#include "core/api_client.h"
#include "core/records/lists.h"

#include <QJsonValue>
#include <QList>
#include <qcoro/qcorotask.h>

namespace zentrova::lists {

// A screen's own list read with one request: `read(answerBody)` makes the records, and the answer's origin
// goes with them. Raises as the client does.
template <typename T, typename Read>
QCoro::Task<records::Fetched<QList<T>>> listOf(ApiClient* api, ApiRequest request, Read read) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    co_return records::Fetched<QList<T>>{read(response.data), originOf(response)};
}

} // namespace zentrova::lists
