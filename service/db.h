#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace zentrova::service {

// Any failed SQLite call. The request pipeline turns it into a 500 and rolls the write back.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& value);
    Statement& bind(int index, qint64 value);
    Statement& bindNull(int index);

    bool step(); // true while a row is available
    void run();  // steps a statement that returns no rows

    QString text(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The service's one database file. All access is serialised by one recursive mutex: a write request holds
// it for its whole transaction, and the helpers below take it again for each statement.
//
// Besides a few tables of its own (accounts, tokens, idempotency answers, meta), it offers a document
// store: JSON records per collection and school, each with `_id`, `createdAt` and `updatedAt`, kept in
// insertion order.
class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool open(const QString& path, QString* error);
    void close();

    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
    sqlite3* handle() const { return db_; }

    void exec(const char* sql);
    Statement prepare(const char* sql) { return Statement(db_, sql); }

    // Documents. `school` scopes every record; a school record is filed under its own id.
    QJsonObject insert(const QString& collection, const QString& school, QJsonObject doc);
    std::optional<QJsonObject> find(const QString& collection, const QString& school, const QString& id);
    QList<QJsonObject> all(const QString& collection, const QString& school);
    // Lays `changes` over the stored record (a null value removes the member); returns the new record.
    std::optional<QJsonObject> update(const QString& collection, const QString& school, const QString& id,
                                      const QJsonObject& changes);
    bool remove(const QString& collection, const QString& school, const QString& id);
    int count(const QString& collection, const QString& school);

    QString meta(const QString& key);
    void setMeta(const QString& key, const QString& value);

private:
    bool migrate(QString* error);

    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
};

// BEGIN IMMEDIATE ... COMMIT under the database lock; rolled back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Db& db_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool done_ = false;
};

} // namespace zentrova::service
