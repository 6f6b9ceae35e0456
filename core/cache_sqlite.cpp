#include "core/cache_sqlite.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <cstring>
#include <sqlite3.h>

namespace zentrova {

namespace {

// Bounds the time a lookup on the caller's thread can wait; readers of a WAL file are rarely held up at all.
constexpr int kReadBusyMs = 1000;

sqlite3* handleOf(QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString errorOf(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

QString textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// Rows are only ever added, replaced or all deleted, so the highest row id is about the number of rows;
// unlike counting them it costs no scan. Growing the map step by step would cost more than the read.
qsizetype expectedRows(sqlite3* db) {
    constexpr qsizetype kMostExpected = 200000;
    sqlite3_stmt* statement = nullptr;
    qsizetype rows = 0;
    if (sqlite3_prepare_v2(db, "SELECT max(rowid) FROM entries", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = qBound<qsizetype>(0, sqlite3_column_int64(statement, 0), kMostExpected);
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

QString readCacheIndex(QSqlDatabase& db, const std::function<void(qsizetype)>& expect,
                       const std::function<void(CacheIndexRow&&)>& row) {
    sqlite3* handle = handleOf(db);
    if (!handle)
        return QStringLiteral("no SQLite connection");
    expect(expectedRows(handle));
    sqlite3_stmt* statement = nullptr;
    // Served by the (key, cachedAt, endpoint) index alone: the bodies are never touched.
    if (sqlite3_prepare_v2(handle, "SELECT key, cachedAt, endpoint FROM entries ORDER BY key", -1, &statement,
                           nullptr) != SQLITE_OK)
        return errorOf(handle);
    // Neighbouring keys mostly share their endpoint: one copy of its text serves them all.
    QByteArray lastEndpointText;
    QString lastEndpoint;
    bool haveLast = false;
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
        CacheIndexRow entry{textColumn(statement, 0), textColumn(statement, 1), {}};
        const auto* endpoint = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        const int endpointBytes = sqlite3_column_bytes(statement, 2);
        if (!haveLast || !endpoint || endpointBytes != lastEndpointText.size() ||
            std::memcmp(endpoint, lastEndpointText.constData(), size_t(endpointBytes)) != 0) {
            lastEndpointText = QByteArray(endpoint, endpointBytes);
            lastEndpoint = QString::fromUtf8(endpoint, endpointBytes);
            haveLast = endpoint != nullptr;
        }
        entry.endpoint = lastEndpoint;
        row(std::move(entry));
    }
    const QString error = status == SQLITE_DONE ? QString() : errorOf(handle);
    sqlite3_finalize(statement);
    return error;
}

CacheBodyReader::CacheBodyReader(QString path)
    : m_path(std::move(path)) {}

CacheBodyReader::~CacheBodyReader() {
    sqlite3_finalize(m_select);
    sqlite3_close(m_db);
}

bool CacheBodyReader::open() {
    if (m_tried)
        return m_select != nullptr;
    m_tried = true;
    // No memory map and a small page cache: each lookup touches a handful of pages.
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(m_db, kReadBusyMs) != SQLITE_OK ||
        sqlite3_exec(m_db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "SELECT data FROM entries WHERE key = ?1", -1, &m_select, nullptr) !=
            SQLITE_OK) {
        m_openError = errorOf(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

CacheBodyReader::Result CacheBodyReader::read(const QString& key) {
    Result result;
    if (!open()) {
        result.error = m_openError;
        return result;
    }
    // Bound as UTF-16, as Qt Sql binds the key when the row is written.
    sqlite3_bind_text16(m_select, 1, key.utf16(), int(key.size() * sizeof(char16_t)), SQLITE_STATIC);
    const int status = sqlite3_step(m_select);
    if (status == SQLITE_ROW) {
        result.status = Result::Found;
        result.body = QByteArray(static_cast<const char*>(sqlite3_column_blob(m_select, 0)),
                                 sqlite3_column_bytes(m_select, 0));
    } else if (status == SQLITE_DONE) {
        result.status = Result::Missing;
    } else {
        result.error = errorOf(m_db);
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return result;
}

} // namespace zentrova
