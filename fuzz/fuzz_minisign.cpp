// Public-key and signature parsing, then a verification of the input against itself.
#include "core/minisign.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto key = zentrova::MinisignPublicKey::parse(input);
    const auto signature = zentrova::MinisignSignature::parse(input);
    if (key && signature)
        (void)zentrova::verifyMinisign(*key, *signature, input);
    // A key line followed by a signature, split at the first blank line, reaches the verifier more often.
    const qsizetype split = input.indexOf(QByteArrayView("\n\n"));
    if (split > 0) {
        const auto k = zentrova::MinisignPublicKey::parse(input.first(split));
        const auto s = zentrova::MinisignSignature::parse(input.sliced(split + 2));
        if (k && s)
            (void)zentrova::verifyMinisign(*k, *s, input);
    }
    return 0;
}
