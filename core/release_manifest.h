#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

namespace zentrova {

struct ReleasePackage {
    QString url;
    QString signature; // minisign signature text (or its Base64 wrapping)
};

// The release feed's latest.json: {"version", "notes", "pub_date", "platforms": {"<target>": {"url",
// "signature"}}}.
struct ReleaseManifest {
    QString version; // a valid semantic version
    QString notes;
    QString pubDate;
    QMap<QString, QJsonObject> platforms;
    QJsonObject raw;

    static std::optional<ReleaseManifest> parse(QByteArrayView json, QString* error = nullptr);
    // The package for one target; nullopt with a reason when it is missing or incomplete.
    std::optional<ReleasePackage> package(const QString& target, QString* error = nullptr) const;
};

// What a release signature's trusted comment says it is for. The comment is whitespace-separated key:value
// fields and must name each of "version:<version>" and "target:<target>" exactly once; other fields
// (minisign's own "timestamp:" and "file:") are allowed and ignored.
struct ReleaseStamp {
    QString version;
    QString target;

    static std::optional<ReleaseStamp> parse(QStringView trustedComment, QString* error = nullptr);
};

} // namespace zentrova
