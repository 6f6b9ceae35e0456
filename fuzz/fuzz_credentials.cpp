// Answers that hand over sign-in details (new staff or students, imports, password resets) and the
// clipboard text and file made from them. A row never goes without a temporary password.
#include "core/credentials.h"
#include "fuzz/answer_input.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zentrova;
    const QJsonValue body = fuzzing::answerOf(data, size);
    const CredentialFallback fallback{QStringLiteral("Ada Obi"), QStringLiteral("STF-001")};
    for (const QJsonValue& answer : {body, json::unwrap(body)}) {
        const QList<HandoverRow> rows = extractCredentials(answer, fallback);
        for (const HandoverRow& row : rows) {
            if (row.temporaryPassword.isEmpty())
                std::abort();
        }
        (void)credentialsClipboardText(rows);
        (void)credentialsCsv(rows, QStringLiteral("Login"));
        const ResetHandover reset = resetHandover(answer, fallback);
        if (reset.rows.isEmpty() == reset.notice.isEmpty())
            std::abort();
    }
    return 0;
}
