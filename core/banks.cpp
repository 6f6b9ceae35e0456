#include "core/banks.h"

namespace zentrova::banks {

const QList<Bank>& all() {
    static const QList<Bank> list{
        {QStringLiteral("Access Bank"), QStringLiteral("044")},
        {QStringLiteral("Citibank Nigeria"), QStringLiteral("023")},
        {QStringLiteral("Ecobank Nigeria"), QStringLiteral("050")},
        {QStringLiteral("Fidelity Bank"), QStringLiteral("070")},
        {QStringLiteral("First Bank of Nigeria"), QStringLiteral("011")},
        {QStringLiteral("First City Monument Bank"), QStringLiteral("214")},
        {QStringLiteral("Guaranty Trust Bank"), QStringLiteral("058")},
        {QStringLiteral("Jaiz Bank"), QStringLiteral("301")},
        {QStringLiteral("Keystone Bank"), QStringLiteral("082")},
        {QStringLiteral("Lotus Bank"), QStringLiteral("303")},
        {QStringLiteral("Polaris Bank"), QStringLiteral("076")},
        {QStringLiteral("Providus Bank"), QStringLiteral("101")},
        {QStringLiteral("Stanbic IBTC Bank"), QStringLiteral("221")},
        {QStringLiteral("Standard Chartered Bank"), QStringLiteral("068")},
        {QStringLiteral("Sterling Bank"), QStringLiteral("232")},
        {QStringLiteral("SunTrust Bank"), QStringLiteral("100")},
        {QStringLiteral("TAJBank"), QStringLiteral("302")},
        {QStringLiteral("Titan Trust Bank"), QStringLiteral("102")},
        {QStringLiteral("Union Bank of Nigeria"), QStringLiteral("032")},
        {QStringLiteral("United Bank for Africa"), QStringLiteral("033")},
        {QStringLiteral("Unity Bank"), QStringLiteral("215")},
        {QStringLiteral("Wema Bank"), QStringLiteral("035")},
        {QStringLiteral("Zenith Bank"), QStringLiteral("057")},
    };
    return list;
}

const Bank* byName(const QString& name) {
    const QString wanted = name.trimmed();
    for (const Bank& bank : all()) {
        if (bank.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &bank;
    }
    return nullptr;
}

const Bank& defaultBank() {
    return *byName(QStringLiteral("First Bank of Nigeria"));
}

} // namespace zentrova::banks
