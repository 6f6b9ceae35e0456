#include "core/records/lists.h"

#include "core/api_client.h"
#include "core/json_util.h"
#include "core/list_pages.h"
#include "core/requests.h"

#include <stdexcept>

namespace zentrova::lists {

namespace {

// The named member of the body, else (when `orData`) the envelope's data when it is a list.
QJsonArray listOf(const QJsonValue& body, const char* member, bool orData) {
    const QJsonValue named = body.toObject().value(QLatin1String(member));
    if (named.isArray())
        return named.toArray();
    if (!orData)
        return {};
    const QJsonValue data = json::unwrap(body);
    if (!data.isArray())
        throw std::runtime_error("the answer holds no list");
    return data.toArray();
}

template <typename Record, typename Map>
QCoro::Task<records::Fetched<QList<Record>>> fetch(ApiClient* api, ApiRequest request, const char* member,
                                                   bool orData, Map map) {
    QCoro::Task<ApiResponse> call = api->request(std::move(request));
    const ApiResponse response = co_await call;
    co_return records::Fetched<QList<Record>>{map(listOf(response.data, member, orData)), originOf(response)};
}

} // namespace

records::Origin originOf(const ApiResponse& response) {
    if (!response.isFromOfflineCache())
        return {};
    const QJsonObject body = response.data.toObject();
    return {true, body.value(QLatin1String("_cachedAt")).toString(),
            body.value(QLatin1String("_offlineApproximate")).toBool()};
}

records::Coverage coverageOf(const WholeList& whole) {
    return {whole.partial, whole.items.size()};
}

QCoro::Task<records::Fetched<QList<SessionRecord>>> sessions(ApiClient* api) {
    return fetch<SessionRecord>(api, requests::sessions(), "sessions", false, records::sessionsFrom);
}

QCoro::Task<records::Fetched<QList<TermRecord>>> terms(ApiClient* api) {
    return fetch<TermRecord>(api, requests::terms(), "terms", false, records::termsFrom);
}

QCoro::Task<records::Fetched<QList<SectionRecord>>> sections(ApiClient* api) {
    return fetch<SectionRecord>(api, requests::sections(), "sections", false, records::sectionsFrom);
}

QCoro::Task<records::Fetched<QList<ClassArm>>> classes(ApiClient* api) {
    QCoro::Task<ApiResponse> call = api->request(requests::classes());
    const ApiResponse response = co_await call;
    co_return records::Fetched<QList<ClassArm>>{records::classListFrom(json::unwrap(response.data)),
                                                originOf(response)};
}

QCoro::Task<records::Fetched<QList<SubjectRecord>>> subjects(ApiClient* api) {
    return fetch<SubjectRecord>(api, requests::subjects(), "subjects", true,
                                [](const QJsonArray& list) { return records::subjectsFrom(list); });
}

QCoro::Task<records::Fetched<QList<StaffRecord>>> staff(ApiClient* api) {
    // Every page, as the staff directory reads the same request (and keeps it whole offline).
    QCoro::Task<WholeList> call = readWholeList(api, requests::staff(), QString::fromLatin1("staffMembers"));
    const WholeList whole = co_await call;
    const bool named = whole.response.data.toObject().value(QLatin1String("staffMembers")).isArray();
    co_return records::Fetched<QList<StaffRecord>>{
        records::staffFrom(named ? whole.items : listOf(whole.response.data, "staffMembers", true)),
        originOf(whole.response), false, coverageOf(whole)};
}

QCoro::Task<records::Fetched<QList<StaffRecord>>> teachers(ApiClient* api) {
    return fetch<StaffRecord>(api, requests::teachers(), "staffMembers", true, records::staffFrom);
}

} // namespace zentrova::lists
