#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zentrova {

// A semantic version: numeric major.minor.patch, optional pre-release identifiers; build metadata is ignored.
struct SemanticVersion {
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease; // empty for a release

    // Accepts an optional leading "v" (as release tags often have); anything else malformed gives nullopt.
    static std::optional<SemanticVersion> parse(QStringView text);
};

// Negative, zero or positive as a orders before, equal to or after b (pre-release before its release).
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

// True only when both texts are valid and candidate is strictly newer than current.
bool isNewerVersion(QStringView candidate, QStringView current);

} // namespace zentrova
