#include "core/semver.h"

#include <QList>

namespace zentrova {

namespace {

bool isDigits(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool isIdentifier(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const bool ok =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<quint64> parseNumber(QStringView s) {
    if (!isDigits(s) || (s.size() > 1 && s.front() == u'0'))
        return std::nullopt;
    bool ok = false;
    const quint64 value = s.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

int compareNumbers(quint64 a, quint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(QStringView text) {
    if (text.startsWith(u'v'))
        text = text.sliced(1);

    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0) {
        const QStringView build = text.sliced(plus + 1);
        for (QStringView id : build.split(u'.'))
            if (!isIdentifier(id))
                return std::nullopt;
        text = text.first(plus);
    }

    SemanticVersion version;
    const qsizetype dash = text.indexOf(u'-');
    if (dash >= 0) {
        for (QStringView id : text.sliced(dash + 1).split(u'.')) {
            if (!isIdentifier(id) || (isDigits(id) && id.size() > 1 && id.front() == u'0'))
                return std::nullopt;
            version.preRelease.append(id.toString());
        }
        text = text.first(dash);
    }

    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    const auto major = parseNumber(parts[0]);
    const auto minor = parseNumber(parts[1]);
    const auto patch = parseNumber(parts[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
    if (int c = compareNumbers(a.major, b.major))
        return c;
    if (int c = compareNumbers(a.minor, b.minor))
        return c;
    if (int c = compareNumbers(a.patch, b.patch))
        return c;
    // A release ranks above any of its pre-releases.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return compareNumbers(a.preRelease.isEmpty() ? 1 : 0, b.preRelease.isEmpty() ? 1 : 0);
    const qsizetype n = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& x = a.preRelease[i];
        const QString& y = b.preRelease[i];
        const bool xNum = isDigits(x);
        const bool yNum = isDigits(y);
        if (xNum && yNum) {
            // Identifiers too long for a number still order correctly: more digits is larger (no leading
            // zeros).
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
            if (int c = x.compare(y))
                return c < 0 ? -1 : 1;
        } else if (xNum != yNum) {
            return xNum ? -1 : 1; // numeric identifiers rank below alphanumeric ones
        } else if (int c = x.compare(y)) {
            return c < 0 ? -1 : 1; // ASCII order
        }
    }
    return compareNumbers(quint64(a.preRelease.size()), quint64(b.preRelease.size()));
}

bool isNewerVersion(QStringView candidate, QStringView current) {
    const auto a = SemanticVersion::parse(candidate);
    const auto b = SemanticVersion::parse(current);
    return a && b && compareVersions(*a, *b) > 0;
}

} // namespace zentrova
