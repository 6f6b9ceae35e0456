#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace zentrova {

struct SqliteOpenOptions {
    QString path;
    QString connectionName; // unique per connection; the connection belongs to the opening thread
    QMessageLogger::CategoryFunction log = nullptr; // the owner's category; required
    bool fullSync = false;   // synchronous=FULL: a commit is on disk before exec returns
    bool quickCheck = false; // verify every page at open; only for small files
    qint64 mmapBytes = 0;    // read through a memory map of up to this size (large files read whole at start)
    // migrations[i] takes the schema from user_version i to i + 1, in one transaction.
    QList<QStringList> migrations;
};

struct SqliteOpenResult {
    bool ok = false;
    QString error;          // why the database is unavailable (when !ok)
    QString movedAsidePath; // a damaged file found at the path was moved here before a fresh one was made
};

// Opens the database file in WAL mode under options.connectionName and brings its schema up to date.
// A damaged file is moved aside (with its -wal and -shm companions, never deleted) and a fresh one is
// created. On failure no connection of that name is left behind.
SqliteOpenResult openSqliteFile(const SqliteOpenOptions& options);

// A new connection name with the given stem, unique in this process.
QString uniqueSqliteConnectionName(const QString& stem);

} // namespace zentrova
