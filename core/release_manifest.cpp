/*
 * Turns the text of a release feed, and of a signature's trusted comment, into checked values or
 * nullopt with a reason. ReleaseManifest::parse checks the size, the JSON and the version but
 * takes the platform entries over unchecked; package() then checks the one entry it is asked for.
 * ReleaseStamp::parse works apart from the manifest, on the comment alone. Neither type verifies a
 * signature or compares a stamp with a manifest.
 */
#include "core/release_manifest.h"

#include "core/semver.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace zentrova {

namespace {

// Callers may pass no error pointer, as the header's defaults allow. Success leaves *error
// untouched, so the returned optional decides, not the text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Far above any real manifest; keeps a hostile feed from costing anything.
constexpr qsizetype kMaxManifestBytes = 1024 * 1024;

} // namespace

std::optional<ReleaseManifest> ReleaseManifest::parse(QByteArrayView json, QString* error) {
    if (json.size() > kMaxManifestBytes) {
        setError(error, QStringLiteral("The release feed is too large."));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    // Valid JSON can still have an array at its root, hence the separate object test.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        setError(error, QStringLiteral("The release feed is not a valid manifest."));
        return std::nullopt;
    }
    ReleaseManifest manifest;
    manifest.raw = doc.object();

    const QJsonValue version = manifest.raw.value(QLatin1String("version"));
    // The parsed version serves only as a check; the text is kept as the feed wrote it. Notes and
    // date are optional: absent or not strings, they become empty.
    if (!version.isString() || !SemanticVersion::parse(version.toString())) {
        setError(error, QStringLiteral("The release feed does not give a valid version."));
        return std::nullopt;
    }
    manifest.version = version.toString();
    manifest.notes = manifest.raw.value(QLatin1String("notes")).toString();
    manifest.pubDate = manifest.raw.value(QLatin1String("pub_date")).toString();

    const QJsonValue platforms = manifest.raw.value(QLatin1String("platforms"));
    if (!platforms.isObject()) {
        setError(error, QStringLiteral("The release feed lists no platforms."));
        return std::nullopt;
    }
    const QJsonObject platformObject = platforms.toObject();
    // toObject() turns an entry of another type into an empty object, so package() later calls it
    // incomplete rather than missing.
    for (auto it = platformObject.begin(); it != platformObject.end(); ++it)
        manifest.platforms.insert(it.key(), it.value().toObject());
    return manifest;
}

std::optional<ReleasePackage> ReleaseManifest::package(const QString& target, QString* error) const {
    const auto it = platforms.constFind(target);
    if (it == platforms.constEnd()) {
        setError(error,
                 QStringLiteral("Release %1 has no package for this computer (%2).").arg(version, target));
        return std::nullopt;
    }
    const QJsonValue url = it->value(QLatin1String("url"));
    const QJsonValue signature = it->value(QLatin1String("signature"));
    if (!url.isString() || url.toString().isEmpty() || !signature.isString() ||
        signature.toString().isEmpty()) {
        setError(
            error,
            QStringLiteral("The package entry of release %1 for %2 is incomplete.").arg(version, target));
        return std::nullopt;
    }
    return ReleasePackage{url.toString(), signature.toString()};
}

std::optional<ReleaseStamp> ReleaseStamp::parse(QStringView trustedComment, QString* error) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    std::optional<QString> version;
    std::optional<QString> target;
    bool duplicate = false;
    for (const QString& field : trustedComment.toString().split(whitespace, Qt::SkipEmptyParts)) {
        const qsizetype colon = field.indexOf(u':');
        // Skips fields without a colon (-1) or with nothing before it (0). The first colon splits,
        // so "target:a:b" has the value "a:b".
        if (colon <= 0)
            continue;
        const QStringView key = QStringView(field).first(colon);
        const QString value = field.sliced(colon + 1);
        std::optional<QString>* slot = key == u"version" ? &version : (key == u"target" ? &target : nullptr);
        if (!slot)
            continue;
        // A repeat counts even with the same value. An empty "version:" fills its slot too and is
        // refused after the loop.
        duplicate = duplicate || slot->has_value();
        *slot = value;
    }
    if (duplicate) {
        setError(error, QStringLiteral("The update signature names its release more than once."));
        return std::nullopt;
    }
    if (!version || version->isEmpty() || !target || target->isEmpty()) {
        setError(error, QStringLiteral("The update signature does not name the release version and target."));
        return std::nullopt;
    }
    return ReleaseStamp{*version, *target};
}

} // namespace zentrova
