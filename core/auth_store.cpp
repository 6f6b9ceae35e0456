/*
 * Holds the signed-in session in memory and mirrors it to the credential store as three items:
 * access token, refresh token and profile. A session starts in initAuth(), login() or demoLogin()
 * and ends in endSession(), which logout() and expireSession() share. Each start and end raises
 * m_generation, so a coroutine that was waiting can tell that the session it began under is gone.
 * The object may also be destroyed during a wait, which is why coroutines hold a QPointer and test
 * it before touching members. Listeners learn of state changes through changed().
 */
#include "core/auth_store.h"
#include "core/log.h"

#include "core/api_client.h"
#include "core/json_util.h"
#include "core/local_settings.h"
#include "core/offline_cache.h"
#include "core/school_store.h"
#include "core/secure_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <stdexcept>
#include <utility>

namespace zentrova {

namespace {

QString item(const char* name) {
    return QString::fromLatin1(name);
}

QString profileText(const QJsonObject& profile) {
    return QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact));
}

// Takes the fields in the order given and skips empty ones: for {"token", "accessToken"}, an empty
// token and an accessToken of "abc" give "abc".
QString firstText(const QJsonObject& record, std::initializer_list<const char*> fields) {
    for (const char* f : fields) {
        const QString v = json::text(record, QLatin1String(f));
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

AuthStore::AuthStore(SecureStorage& secure, OfflineCache& cache, SchoolStore& school, QObject* parent)
    : QObject(parent)
    , m_secure(secure)
    , m_cache(cache)
    , m_school(school) {}

// Falls back step by step: the name field, the joined name parts, the e-mail address, then a fixed
// text. Blank parts are dropped, so firstName " Ann ", an empty otherName and surname "Lee" give
// "Ann Lee" without a double space.
QString AuthStore::displayName(const QJsonObject& staff) {
    const QString name = json::text(staff, QStringLiteral("name"));
    if (!name.trimmed().isEmpty())
        return name;
    QStringList parts;
    for (const char* f : {"firstName", "otherName", "surname"}) {
        const QString part = json::text(staff, QLatin1String(f)).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    if (!parts.isEmpty())
        return parts.join(QLatin1Char(' '));
    const QString email = json::text(staff, QStringLiteral("email"));
    return email.isEmpty() ? QStringLiteral("Staff Member") : email;
}

// Starts from the staff record, so its other fields stay as received. A passwordUpdateRequired
// beside the record in the answer takes precedence over the one inside it, and a name is filled in
// for display.
QJsonObject AuthStore::buildProfile(const QJsonObject& payload, const QJsonObject& staff) {
    QJsonObject profile = staff;
    const QJsonValue fromPayload = payload.value(QLatin1String("passwordUpdateRequired"));
    const QJsonValue required =
        json::present(fromPayload) ? fromPayload : staff.value(QLatin1String("passwordUpdateRequired"));
    profile.insert(QStringLiteral("passwordUpdateRequired"), json::truthy(required));
    profile.insert(QStringLiteral("name"), displayName(staff));
    return profile;
}

// The direct fields are tried before the nested settings, and the first present value wins. A
// missing settings object reads as an empty one, so it simply offers no candidate. Null tells
// login() to fetch the settings from the service.
QJsonValue AuthStore::resolveNoOfCa(const QJsonObject& payload, const QJsonObject& staff) {
    const auto member = [](const QJsonObject& record, const char* inner) {
        return record.value(QLatin1String(inner)).toObject().value(QLatin1String("noOfCa"));
    };
    const QJsonValue candidates[] = {
        payload.value(QLatin1String("noOfCa")), staff.value(QLatin1String("noOfCa")),
        member(staff, "schoolSettings"),        member(payload, "schoolSettings"),
        member(payload, "examSettings"),
    };
    for (const QJsonValue& v : candidates) {
        if (json::present(v))
            return v;
    }
    return QJsonValue(QJsonValue::Null);
}

// A fixed local profile in the same form as a service record: hasRole() reads its staffType, and
// hasFeature() reads its features.
QJsonObject AuthStore::demoProfile() {
    return QJsonObject{
        {QStringLiteral("_id"), QStringLiteral("director-demo-1")},
        {QStringLiteral("staffType"), QStringLiteral("director")},
        {QStringLiteral("name"), QStringLiteral("Dr. Adaeze Okonkwo")},
        {QStringLiteral("firstName"), QStringLiteral("Adaeze")},
        {QStringLiteral("surname"), QStringLiteral("Okonkwo")},
        {QStringLiteral("email"), QStringLiteral("director@demo-academy.example")},
        {QStringLiteral("school"),
         QJsonObject{{QStringLiteral("_id"), QStringLiteral("school-101")},
                     {QStringLiteral("schoolName"), QStringLiteral("Zentrova Demonstration Academy")},
                     {QStringLiteral("email"), QStringLiteral("office@demo-academy.example")},
                     {QStringLiteral("address"), QStringLiteral("12 Unity Road, Ikeja, Lagos")}}},
        {QStringLiteral("features"),
         QJsonArray{QStringLiteral("students"), QStringLiteral("fees"), QStringLiteral("results"),
                    QStringLiteral("timetable"), QStringLiteral("expenses"), QStringLiteral("branches"),
                    QStringLiteral("settings")}},
    };
}

QString AuthStore::keyringUnavailableText() {
    return QStringLiteral("Your system keyring is locked or unavailable; sign in again to continue.");
}

QString AuthStore::sessionExpiredText() {
    return QStringLiteral("Your session has expired. Sign in again to continue; your unsent changes are kept "
                          "on this computer.");
}

QString AuthStore::serviceChangedText() {
    return QStringLiteral("This program now uses a different service address; sign in again to continue.");
}

QString AuthStore::sessionNotKeptText() {
    return QStringLiteral("Your session could not be saved in the system keyring; you will need to sign in "
                          "again next time the program starts.");
}

QString AuthStore::queueNotClearedText() {
    return QStringLiteral("Some unsent changes could not be removed from this computer; they will be removed "
                          "the next time the program starts.");
}

QString AuthStore::signOutQuestion(int unsent) {
    return unsent == 1 ? QStringLiteral("You have 1 unsent change. Sign out anyway?")
                       : QStringLiteral("You have %1 unsent changes. Sign out anyway?").arg(unsent);
}

// Without settings the service address is neither recorded nor compared, and a stored session is
// restored whatever address it came from.
void AuthStore::setServiceBinding(LocalSettings* settings, QString baseUrl) {
    m_bindingSettings = settings;
    m_baseUrl = std::move(baseUrl);
}

// Gives nothing when nobody is signed in, so callers that need the leaving user's identity must
// ask before the state is reset.
std::optional<MutationOwner> AuthStore::owner() const {
    if (!m_state.isAuthenticated || !m_state.user)
        return std::nullopt;
    return MutationOwner::fromProfile(*m_state.user);
}

// A session recorded for another service address is never sent there. A session stored before the address
// was recorded is taken as issued for the current one.
bool AuthStore::boundToAnotherService() const {
    if (!m_bindingSettings)
        return false;
    const std::optional<QString> bound = m_bindingSettings->get(QString::fromLatin1(kSessionServiceKey));
    // The comparison is on the exact text, so a different port, scheme or path counts as another
    // service and leads to a new sign-in.
    return bound && *bound != m_baseUrl;
}

// Call it after the last wait of a sign-in and before filling the state. The new generation stops
// work begun under the previous session, and the school record may be persisted again after
// endSession() stopped it.
void AuthStore::beginSession() {
    ++m_generation;
    m_state.notice.reset();
    m_school.resumePersistence();
}

AuthStore::StoredReads AuthStore::readStoredSession() {
    // The three reads run together.
    return {m_secure.secureRead(item(kAccessTokenItem)), m_secure.secureRead(item(kRefreshTokenItem)),
            m_secure.secureRead(item(kProfileItem))};
}

// Has an effect just when called before initAuth(), which takes the pending reads over. A repeated
// call keeps the reads already under way.
void AuthStore::prefetchStoredSession() {
    if (!m_prefetched)
        m_prefetched.emplace(readStoredSession());
}

// Restores the stored session or leaves the program signed out. Storage problems and a damaged
// profile do not reach the caller; they end in a notice or a log entry, and isAuthReady is still
// set so that the interface can go on.
QCoro::Task<> AuthStore::initAuth() {
    QPointer<AuthStore> self(this);
    StoredReads reads =
        m_prefetched ? std::move(*std::exchange(m_prefetched, std::nullopt)) : readStoredSession();
    bool restored = false;
    try {
        // The three results are collected before any decision, because a session needs the access
        // token and the profile together.
        const SecureRead access = co_await reads.access;
        const SecureRead refresh = co_await reads.refresh;
        const SecureRead stored = co_await reads.profile;
        if (!self)
            co_return;
        // A sign-out whose deletion failed is finished first: a signed-out session never comes back.
        bool signedOutBefore = false;
        if (m_secure.hasPendingDeletions()) {
            signedOutBefore = true;
            // The items read above may belong to the signed-out session, so they are ignored even
            // when the deletion now succeeds. If it fails again, the notice explains why a new
            // sign-in is needed.
            const bool deleted = co_await m_secure.retryPendingDeletions();
            if (!self)
                co_return;
            if (!deleted)
                m_state.notice = keyringUnavailableText();
        }
        // The order of the cases matters: a failed read must not be mistaken for an absent
        // session, because the user is told about the first but not about the second. A missing
        // refresh token alone does not prevent the restore.
        if (signedOutBefore) {
            // nothing to restore
        } else if (access.storeFailed || refresh.storeFailed || stored.storeFailed) {
            m_state.notice = keyringUnavailableText();
        } else if (access.value && !access.value->isEmpty() && stored.value) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(stored.value->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                throw std::runtime_error("the stored profile is not a valid JSON record");
            if (boundToAnotherService()) {
                qCWarning(lcAuthStore).noquote() << "The stored session was issued for another service "
                                                    "address; not restored";
                m_state.notice = serviceChangedText();
            } else {
                beginSession();
                m_state.accessToken = *access.value;
                m_state.refreshToken = refresh.value;
                m_state.user = doc.object();
                m_state.isAuthenticated = true;
                restored = true;
                // Also records the address for a session that had none, so that a later change of
                // address is noticed.
                if (m_bindingSettings)
                    m_bindingSettings->set(QString::fromLatin1(kSessionServiceKey), m_baseUrl);
                emit changed();
                // Not awaited, so a slow or unreachable service does not delay start-up; the
                // session is usable before the settings arrive.
                backgroundSettings(false);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcAuthStore).noquote() << "Failed to restore session from secure storage:" << e.what();
    }
    if (!self)
        co_return;
    if (!restored) {
        // Nobody is signed in: what an earlier session left in the cache and the school record belongs to
        // nobody and must not be shown to whoever signs in next. The queue keeps its owners' writes.
        co_await m_cache.clearCache();
        if (!self)
            co_return;
        m_school.removePersisted();
    }
    // Set last, once the session is in place or the leftovers are removed, so that an interface
    // waiting for it does not show stale data.
    m_state.isAuthReady = true;
    emit changed();
}

// Callers do not await this task, so a failure would have nobody to receive it; it is caught here
// and logged on request.
QCoro::Task<> AuthStore::backgroundSettings(bool logFailure) {
    try {
        co_await m_school.fetchSettings();
    } catch (const std::exception& e) {
        if (logFailure)
            qCWarning(lcAuthStore).noquote() << "Background settings fetch error:" << e.what();
    }
}

// Starts the three writes before waiting for any of them, so that their round trips overlap. One
// failed write makes the result false, since a partial set cannot be relied on to restore the
// session.
QCoro::Task<bool> AuthStore::storeSession(QString access, QString refresh, QJsonObject profile) {
    auto a = m_secure.secureSet(item(kAccessTokenItem), access);
    auto r = m_secure.secureSet(item(kRefreshTokenItem), refresh);
    auto p = m_secure.secureSet(item(kProfileItem), profileText(profile));
    const bool keptA = co_await a;
    const bool keptR = co_await r;
    const bool keptP = co_await p;
    co_return keptA&& keptR&& keptP;
}

// On success returns the unwrapped answer with the session in place. On an ApiError it puts a
// readable text into the state and throws the same error on, so both the bound interface and the
// caller learn of it.
QCoro::Task<QJsonValue> AuthStore::login(QString email, QString password) {
    QPointer<AuthStore> self(this);
    m_state.isLoading = true;
    m_state.error.reset();
    emit changed();

    std::optional<ApiError> failure;
    QJsonValue unwrapped;
    try {
        // A missing client is reported in the form of a network failure, so callers handle it like
        // a service they cannot reach.
        if (!m_api)
            throw ApiError(QStringLiteral("Network Error"), QStringLiteral("ERR_NETWORK"));
        const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
        const ApiResponse response = co_await m_api->post(QStringLiteral("/staff/login"), body);
        unwrapped = json::unwrap(response.data);
        const QJsonObject payload = unwrapped.toObject();
        const QString access = firstText(payload, {"token", "accessToken"});
        if (access.isEmpty()) {
            // An answer without a token cannot start a session: report it as a refusal, not a success.
            ApiErrorResponse refusal{response.status, response.statusText, response.headers, QJsonValue()};
            throw ApiError(QStringLiteral("Login failed. Please check credentials."),
                           QStringLiteral("ERR_BAD_RESPONSE"), std::move(refusal));
        }
        // When the answer has no refresh token, the access token takes its place, so that later
        // code finds both items filled.
        QString refresh = firstText(payload, {"refresh_token", "refreshToken"});
        if (refresh.isEmpty())
            refresh = access;
        // The staff record may be nested under staffMember or user, in that order of preference;
        // if neither is an object, the answer itself is taken as the record.
        QJsonObject staff = payload;
        for (const char* member : {"staffMember", "user"}) {
            const QJsonValue s = payload.value(QLatin1String(member));
            if (s.isObject()) {
                staff = s.toObject();
                break;
            }
        }
        const QJsonObject profile = buildProfile(payload, staff);
        // The session is stored before the state changes. A failed store does not fail the
        // sign-in: the session works for this run, and the user is told it will not survive a
        // restart.
        const bool kept = co_await storeSession(access, refresh, profile);
        if (!self)
            co_return unwrapped;

        beginSession();
        if (m_bindingSettings)
            m_bindingSettings->set(QString::fromLatin1(kSessionServiceKey), m_baseUrl);
        if (kept)
            m_state.sessionNotKept.reset();
        else
            m_state.sessionNotKept = sessionNotKeptText();
        // The fields are filled together before a single signal, so listeners do not see a user
        // without tokens or a sign-in still marked as loading.
        m_state.user = profile;
        m_state.accessToken = access;
        m_state.refreshToken = refresh;
        m_state.isAuthenticated = true;
        m_state.isLoading = false;
        emit changed();

        const QJsonValue noOfCa = resolveNoOfCa(payload, staff);
        if (json::present(noOfCa)) {
            // A value in the answer saves the separate settings request that the other branch
            // starts.
            m_school.setNoOfCa(noOfCa);
            qCInfo(lcAuthStore).noquote()
                << QStringLiteral("Resolved noOfCa = %1 from login response").arg(m_school.state().noOfCa);
        } else {
            qCInfo(lcAuthStore).noquote() << "noOfCa not present on login response; fetching from "
                                             "/school-settings & /exam-settings API...";
            backgroundSettings(true);
        }
        qCInfo(lcAuthStore).noquote()
            << "Successfully logged in as:" << profile.value(QLatin1String("name")).toString()
            << profile.value(QLatin1String("staffType")).toString();
        co_return unwrapped;
    } catch (const ApiError& e) {
        failure = e;
    }

    if (self) {
        // The service's own explanation is preferred, then the text of the error, then a general
        // one, so the state does not end up with an empty error.
        const QString service = failure->serviceMessage();
        m_state.error = !service.isEmpty() ? service
                        : !failure->message().isEmpty()
                            ? failure->message()
                            : QStringLiteral("Login failed. Please check credentials.");
        m_state.isLoading = false;
        emit changed();
    }
    throw *failure;
}

// Signs in with the fixed profile and tokens without asking the service. It follows the same order
// as login(): store, begin the session, fill the state, signal.
QCoro::Task<> AuthStore::demoLogin() {
    QPointer<AuthStore> self(this);
    m_state.isLoading = true;
    m_state.error.reset();
    emit changed();

    const QJsonObject profile = demoProfile();
    const QString access = QString::fromLatin1(kDemoAccessToken);
    const QString refresh = QString::fromLatin1(kDemoRefreshToken);
    const bool kept = co_await storeSession(access, refresh, profile);
    if (!self)
        co_return;
    beginSession();
    if (m_bindingSettings)
        m_bindingSettings->set(QString::fromLatin1(kSessionServiceKey), m_baseUrl);
    if (!kept)
        m_state.sessionNotKept = sessionNotKeptText();
    m_state.user = profile;
    m_state.accessToken = access;
    m_state.refreshToken = refresh;
    m_state.isAuthenticated = true;
    m_state.isLoading = false;
    emit changed();
}

// Returns true when the user is signed out at the end, and false when the session stays, for
// example because the user declined to discard unsent changes.
QCoro::Task<bool> AuthStore::logout() {
    QPointer<AuthStore> self(this);
    const quint64 generation = m_generation;
    // Online, the queue gets a last chance to send its writes while the session still has its
    // tokens. A failure here does not block the sign-out; what is left is counted below.
    if (!m_school.state().isOfflineMode && m_queue.replay) {
        try {
            co_await m_queue.replay();
        } catch (const std::exception& e) {
            qCWarning(lcAuthStore).noquote() << "Queue replay before sign-out failed:" << e.what();
        }
        if (!self)
            co_return false;
    }
    if (generation != m_generation)
        co_return !m_state.isAuthenticated; // the session ended meanwhile (expired)

    // Counted after the replay, so the question covers what is really left: with 5 queued writes
    // of which 3 were sent, it speaks of 2.
    const int unsent = m_queue.unsentCount ? m_queue.unsentCount(owner()) : 0;
    if (unsent > 0 && m_confirm) {
        const bool discard = co_await m_confirm(unsent);
        if (!self)
            co_return false;
        // The question can stay open for a long time. If the session changed meanwhile, the answer
        // was about the old one and must not end the new one.
        if (!discard || generation != m_generation)
            co_return false;
    }
    co_await endSession(false);
    co_return true;
}

// Unlike logout(), this asks nothing and keeps the unsent writes, so they can be sent after the
// same user signs in again.
QCoro::Task<> AuthStore::expireSession() {
    co_await endSession(true);
}

// Ends the session: nothing started under it may write anything from here on (the generation changes
// first), the credential items and the cache are removed, and the school record stops being persisted.
QCoro::Task<> AuthStore::endSession(bool keepQueue) {
    QPointer<AuthStore> self(this);
    // Taken before the state is reset, because afterwards owner() has no profile to build it from
    // and the queue could not tell whose writes to drop.
    const std::optional<MutationOwner> leaving = owner();
    ++m_generation;
    m_school.removePersisted();

    // The deletions and the clearing of the cache start together and are then awaited in turn; a
    // failed deletion does not keep the others from running.
    auto a = m_secure.secureDelete(item(kAccessTokenItem));
    auto r = m_secure.secureDelete(item(kRefreshTokenItem));
    auto p = m_secure.secureDelete(item(kProfileItem));
    auto c = m_cache.clearCache();
    const bool deletedA = co_await a;
    const bool deletedR = co_await r;
    const bool deletedP = co_await p;
    co_await c;
    if (!self)
        co_return;
    if (m_bindingSettings)
        m_bindingSettings->remove(QString::fromLatin1(kSessionServiceKey));

    std::optional<QString> notice;
    if (keepQueue)
        notice = sessionExpiredText();
    // A voluntary sign-out drops just the leaving user's writes. It normally ends without a
    // notice; one appears when the removal fails. An expired session skips this step and shows the
    // expiry text.
    if (!keepQueue && m_queue.clear && !m_queue.clear(leaving)) {
        qCWarning(lcAuthStore).noquote() << "Could not remove the unsent changes of the signed-out session";
        notice = queueNotClearedText();
    }
    if (!(deletedA && deletedR && deletedP))
        qCWarning(lcAuthStore).noquote() << "The credential store did not delete the session; it will be "
                                            "deleted at the next start";
    // Repeated because the waits above gave other code a chance to run after the first removal.
    m_school.removePersisted();

    // The state is reset after the waits, so isAuthenticated is still true while they last. Code
    // that resumes in that time has to compare the generation to see that the session is ending.
    m_state.user.reset();
    m_state.accessToken.reset();
    m_state.refreshToken.reset();
    m_state.error.reset();
    m_state.sessionNotKept.reset();
    m_state.notice = notice;
    m_state.isAuthenticated = false;
    emit changed();
}

// Signals just when there was a message to dismiss, which spares listeners a needless update.
void AuthStore::clearSessionNotKept() {
    if (!m_state.sessionNotKept)
        return;
    m_state.sessionNotKept.reset();
    emit changed();
}

// Changes the password at the service, then clears the flag in the stored profile and the one in
// memory. If the request fails, the error goes to the caller and the profile keeps its flag.
QCoro::Task<> AuthStore::completePasswordUpdate(QString currentPassword, QString newPassword) {
    QPointer<AuthStore> self(this);
    if (!m_api)
        throw ApiError(QStringLiteral("Network Error"), QStringLiteral("ERR_NETWORK"));
    const QJsonObject body{{QStringLiteral("currentPassword"), currentPassword},
                           {QStringLiteral("newPassword"), newPassword}};
    const quint64 generation = m_generation;
    co_await m_api->put(QStringLiteral("/staff/update-password"), body);
    // The request may outlive the session. Without this check, an answer for one user could
    // rewrite the profile of the user who signed in after.
    if (!self || !m_state.user || generation != m_generation)
        co_return;
    QJsonObject profile = *m_state.user;
    profile.insert(QStringLiteral("passwordUpdateRequired"), false);
    co_await m_secure.secureSet(item(kProfileItem), profileText(profile));
    if (!self)
        co_return;
    m_state.user = profile;
    emit changed();
}

// Replaces the tokens within the running session, so the generation stays as it is. Memory is
// updated before the store is written, so requests can use the new tokens without waiting for the
// credential store.
QCoro::Task<> AuthStore::setTokens(QString accessToken, QString refreshToken) {
    m_state.accessToken = accessToken;
    m_state.refreshToken = refreshToken;
    emit changed();
    auto a = m_secure.secureSet(item(kAccessTokenItem), accessToken);
    auto r = m_secure.secureSet(item(kRefreshTokenItem), refreshToken);
    co_await a;
    co_await r;
}

void AuthStore::clearError() {
    m_state.error.reset();
    emit changed();
}

// The match is exact, including case, and entries that are not text are skipped. With nobody
// signed in, or without a features list, the answer is false.
bool AuthStore::hasFeature(const QString& feature) const {
    if (!m_state.user)
        return false;
    const QJsonArray features = m_state.user->value(QLatin1String("features")).toArray();
    return std::any_of(features.begin(), features.end(),
                       [&](const QJsonValue& f) { return f.isString() && f.toString() == feature; });
}

// Compares without regard to case, so "Director" matches a staffType of "director". One matching
// role is enough, and an empty list of roles matches nobody.
bool AuthStore::hasRole(const QStringList& roles) const {
    if (!m_state.user)
        return false;
    const QString staffType = json::text(*m_state.user, QStringLiteral("staffType")).toLower();
    return std::any_of(roles.begin(), roles.end(),
                       [&](const QString& r) { return r.toLower() == staffType; });
}

} // namespace zentrova
