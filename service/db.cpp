/*
 * Wraps one SQLite connection: opening and migrating the file, prepared statements, transactions,
 * and a store of JSON documents kept by collection and school. Db methods take the recursive
 * mutex, prepare a Statement, bind and step it, and turn rows into objects with parseObject.
 * Failed SQLite calls surface as DbError, which open turns into an error text. Several writes that
 * belong together need a Transaction around them.
 */
#include "db.h"

#include "json_util.h"
#include "secrets.h"

#include <sqlite3.h>

namespace zentrova::service {

namespace {

// migrations[i] takes the schema from user_version i to i + 1.
const char* const kMigrations[] = {
    R"sql(
    CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
    CREATE TABLE documents (
        seq INTEGER PRIMARY KEY AUTOINCREMENT,
        collection TEXT NOT NULL,
        school TEXT NOT NULL,
        id TEXT NOT NULL,
        body TEXT NOT NULL,
        UNIQUE (collection, id)
    );
    CREATE INDEX documents_by_school ON documents (collection, school, seq);
    CREATE TABLE accounts (
        staff_id TEXT PRIMARY KEY,
        school TEXT NOT NULL,
        email TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT,
        demo INTEGER NOT NULL DEFAULT 0,
        password_changed INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE portal_passwords (owner_id TEXT PRIMARY KEY, password_hash TEXT NOT NULL);
    CREATE TABLE tokens (
        digest TEXT PRIMARY KEY,
        kind TEXT NOT NULL,
        staff_id TEXT NOT NULL,
        expires_at INTEGER NOT NULL
    );
    CREATE TABLE idempotency (
        key TEXT PRIMARY KEY,
        method TEXT NOT NULL,
        path TEXT NOT NULL,
        status INTEGER NOT NULL,
        body TEXT NOT NULL,
        created_at TEXT NOT NULL
    );
    )sql",
};

// SQLite keeps only the state of the latest call on the connection, so read this before making
// another one.
QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

// Only the first statement in `sql` is compiled; scripts with several go through Db::exec. When
// this throws, the destructor does not run, but SQLite has left stmt_ null, so nothing leaks.
Statement::Statement(sqlite3* db, const char* sql)
    : db_(db) {
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        throw DbError("prepare failed: " + sqliteError(db_).toStdString());
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// Parameters count from 1, whereas result columns count from 0. SQLITE_TRANSIENT makes SQLite copy
// the bytes, which is needed because `utf8` dies on return. A null QString is stored as empty
// text; use bindNull for SQL NULL.
Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        throw DbError("bind failed: " + sqliteError(db_).toStdString());
    return *this;
}

Statement& Statement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw DbError("bind failed: " + sqliteError(db_).toStdString());
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        throw DbError("bind failed: " + sqliteError(db_).toStdString());
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Everything else ends here, such as a broken UNIQUE constraint or a lock that outlasted the
    // busy timeout.
    throw DbError("step failed: " + sqliteError(db_).toStdString());
}

void Statement::run() {
    while (step()) {
    }
}

QString Statement::text(int column) const {
    // The text is fetched before its byte count, so that the count refers to the UTF-8 form. SQL
    // NULL gives a null QString.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

// SQL NULL reads as 0; isNull tells the two apart.
qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

// Ask this before text() or integer() on the same column, since SQLite leaves the type undefined
// after a conversion.
bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Db::~Db() {
    close();
}

// Closes any earlier connection first. On failure the reason goes to `error`, which must not be
// null, and the Db is left closed.
bool Db::open(const QString& path, QString* error) {
    close();
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = db_ ? sqliteError(db_) : QStringLiteral("out of memory");
        close();
        return false;
    }
    // Set before the first statement, so that a file locked by another connection is waited for up
    // to 5 seconds.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // These settings must be made outside a transaction, hence before migrate() opens one.
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
        exec("PRAGMA foreign_keys = ON");
        if (!migrate(error)) {
            close();
            return false;
        }
    } catch (const DbError& e) {
        *error = QString::fromStdString(e.what());
        close();
        return false;
    }
    return true;
}

// Clearing the pointer makes a repeated close harmless. sqlite3_close_v2 puts off the real closing
// while statements are still unfinalized.
void Db::close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Db::migrate(QString* error) {
    qint64 version = 0;
    {
        // The block finalizes this statement before the migrations begin.
        Statement st = prepare("PRAGMA user_version");
        if (st.step())
            version = st.integer(0);
    }
    const qint64 latest = qint64(std::size(kMigrations));
    if (version > latest) {
        *error = QStringLiteral("the data file was written by a newer service (schema %1)").arg(version);
        return false;
    }
    // A new file has user_version 0; with one migration, `latest` is 1, so the loop runs
    // kMigrations[0] and stores 1. The version changes in the same transaction as the schema, so a
    // failed step is undone whole and tried again at the next open. Append new steps at the end
    // and leave old ones alone, as existing files have already passed them.
    for (qint64 v = version; v < latest; ++v) {
        Transaction tx(*this);
        exec(kMigrations[v]);
        exec(QStringLiteral("PRAGMA user_version = %1").arg(v + 1).toUtf8().constData());
        tx.commit();
    }
    return true;
}

void Db::exec(const char* sql) {
    auto guard = lock();
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, because the buffer belongs to SQLite and is freed before the throw.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw DbError("exec failed: " + text);
    }
}

// Keeps a given `_id` and `createdAt`, but always sets `updatedAt`. An id already used in the
// collection, even by another school, breaks the UNIQUE constraint and throws. The returned copy
// carries the filled-in members.
QJsonObject Db::insert(const QString& collection, const QString& school, QJsonObject doc) {
    auto guard = lock();
    if (doc.value(QLatin1String("_id")).toString().isEmpty())
        doc.insert(QStringLiteral("_id"), newId());
    const QString now = nowIso();
    if (!doc.contains(QLatin1String("createdAt")))
        doc.insert(QStringLiteral("createdAt"), now);
    doc.insert(QStringLiteral("updatedAt"), now);
    Statement st = prepare("INSERT INTO documents (collection, school, id, body) VALUES (?, ?, ?, ?)");
    st.bind(1, collection).bind(2, school).bind(3, doc.value(QLatin1String("_id")).toString());
    st.bind(4, jsonText(doc));
    st.run();
    return doc;
}

// An id that belongs to another school counts as not found.
std::optional<QJsonObject> Db::find(const QString& collection, const QString& school, const QString& id) {
    auto guard = lock();
    Statement st = prepare("SELECT body FROM documents WHERE collection = ? AND school = ? AND id = ?");
    st.bind(1, collection).bind(2, school).bind(3, id);
    if (!st.step())
        return std::nullopt;
    return parseObject(st.text(0));
}

QList<QJsonObject> Db::all(const QString& collection, const QString& school) {
    auto guard = lock();
    Statement st = prepare("SELECT body FROM documents WHERE collection = ? AND school = ? ORDER BY seq");
    st.bind(1, collection).bind(2, school);
    QList<QJsonObject> out;
    while (st.step())
        out.append(parseObject(st.text(0)));
    return out;
}

// The merge is shallow: {a: 1, b: 2} with changes {b: null, c: 3} becomes {a: 1, c: 3}, and a
// nested object is replaced whole. The record keeps its place in all(), since `seq` is untouched.
std::optional<QJsonObject> Db::update(const QString& collection, const QString& school, const QString& id,
                                      const QJsonObject& changes) {
    // Held from the read to the write, so no other thread can change the record in between; find()
    // locks again, which the recursive mutex allows.
    auto guard = lock();
    std::optional<QJsonObject> doc = find(collection, school, id);
    if (!doc)
        return std::nullopt;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() == QLatin1String("_id") || it.key() == QLatin1String("createdAt"))
            continue;
        if (it.value().isNull())
            doc->remove(it.key());
        else
            doc->insert(it.key(), it.value());
    }
    // Comes after the merge so that an `updatedAt` among the changes cannot win.
    doc->insert(QStringLiteral("updatedAt"), nowIso());
    Statement st = prepare("UPDATE documents SET body = ? WHERE collection = ? AND school = ? AND id = ?");
    st.bind(1, jsonText(*doc)).bind(2, collection).bind(3, school).bind(4, id);
    st.run();
    return doc;
}

bool Db::remove(const QString& collection, const QString& school, const QString& id) {
    auto guard = lock();
    Statement st = prepare("DELETE FROM documents WHERE collection = ? AND school = ? AND id = ?");
    st.bind(1, collection).bind(2, school).bind(3, id);
    st.run();
    // sqlite3_changes reports on the connection's latest write, so the lock must still be held
    // here.
    return sqlite3_changes(db_) > 0;
}

int Db::count(const QString& collection, const QString& school) {
    auto guard = lock();
    Statement st = prepare("SELECT COUNT(*) FROM documents WHERE collection = ? AND school = ?");
    st.bind(1, collection).bind(2, school);
    return st.step() ? int(st.integer(0)) : 0;
}

// A missing key gives an empty string, just like a stored empty value.
QString Db::meta(const QString& key) {
    auto guard = lock();
    Statement st = prepare("SELECT value FROM meta WHERE key = ?");
    st.bind(1, key);
    return st.step() ? st.text(0) : QString();
}

void Db::setMeta(const QString& key, const QString& value) {
    auto guard = lock();
    Statement st = prepare("INSERT INTO meta (key, value) VALUES (?, ?) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    st.bind(1, key).bind(2, value);
    st.run();
}

// The mutex is taken before BEGIN, so other threads cannot slip statements into this transaction.
// IMMEDIATE claims the write lock at once instead of at the first write. A second Transaction on
// the same thread passes the mutex, but its BEGIN fails.
Transaction::Transaction(Db& db)
    : db_(db)
    , lock_(db.lock()) {
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (done_)
        return;
    // A destructor must not throw, least of all while another exception unwinds. The lock is
    // released only after this body.
    try {
        db_.exec("ROLLBACK");
    } catch (const DbError&) {
        // Nothing more can be done: SQLite rolls an unfinished transaction back when the file is next opened.
    }
}

void Transaction::commit() {
    db_.exec("COMMIT");
    // Reached only when COMMIT succeeded; otherwise the destructor still rolls back.
    done_ = true;
}

} // namespace zentrova::service
