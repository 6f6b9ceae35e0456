#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace zentrova {

struct CacheIndexRow {
    QString key;
    QString cachedAt;
    QString endpoint;
};

// Hands every row of the offline cache's "entries" table, without its body, to row() in key order, after
// telling expect() about how many there will be. Runs on the raw handle of db: for ten thousand short texts
// Qt Sql's cost per value is most of the time. Returns the error, or an empty text.
QString readCacheIndex(QSqlDatabase& db, const std::function<void(qsizetype)>& expect,
                       const std::function<void(CacheIndexRow&&)>& row);

// A read-only connection to the offline cache file that reads one body by key. It opens on the first read
// and belongs to the thread that made it; write-ahead logging lets it read while another connection writes.
class CacheBodyReader {
public:
    struct Result {
        enum Status { Found, Missing, Failed };
        Status status = Failed;
        QByteArray body; // Found
        QString error;   // Failed
    };

    explicit CacheBodyReader(QString path);
    ~CacheBodyReader();
    CacheBodyReader(const CacheBodyReader&) = delete;
    CacheBodyReader& operator=(const CacheBodyReader&) = delete;

    Result read(const QString& key);

private:
    bool open();

    QString m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    bool m_tried = false;
    QString m_openError;
};

} // namespace zentrova
