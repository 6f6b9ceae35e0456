// Release manifest parsing, package lookup for every known target, and the trusted-comment stamp.
#include "core/release_manifest.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto manifest = zentrova::ReleaseManifest::parse(input)) {
        for (const char* target : {"linux-x86_64", "darwin-aarch64", "darwin-x86_64", "windows-x86_64"})
            (void)manifest->package(QString::fromLatin1(target));
    }
    (void)zentrova::ReleaseStamp::parse(QString::fromUtf8(input));
    return 0;
}
