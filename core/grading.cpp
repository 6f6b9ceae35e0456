/*
 * Turns a school's grade bands from JSON into a scale and looks scores up in it. bandsFrom reads
 * the list, the Scale constructor sorts it from the highest minimum down, and Scale::grade relies
 * on that order to stop at the first band that fits. gradeFor builds and sorts a new Scale on
 * every call.
 */
#include "core/grading.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace zentrova::grading {

namespace {

double numberOf(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double n = value.toString().trimmed().toDouble(&ok);
    return ok ? n : 0;
}

// The last band is tested first, so a scale with a single band gives Lowest, not First. With six
// bands, indexes 3 and 4 are Lower and 5 is Lowest.
GradeTone toneOf(qsizetype index, qsizetype count) {
    if (index == count - 1)
        return GradeTone::Lowest;
    switch (index) {
    case 0:
        return GradeTone::First;
    case 1:
        return GradeTone::Second;
    case 2:
        return GradeTone::Third;
    default:
        return GradeTone::Lower;
    }
}

} // namespace

const QList<Band>& standardScale() {
    static const QList<Band> scale{
        {QStringLiteral("A"), 70, QStringLiteral("Excellent")},
        {QStringLiteral("B"), 60, QStringLiteral("Very Good")},
        {QStringLiteral("C"), 50, QStringLiteral("Good")},
        {QStringLiteral("D"), 45, QStringLiteral("Pass")},
        {QStringLiteral("E"), 40, QStringLiteral("Fair")},
        {QStringLiteral("F"), 0, QStringLiteral("Fail")},
    };
    return scale;
}

QList<Band> bandsFrom(const QJsonValue& gradeBands) {
    QList<Band> out;
    for (const QJsonValue& entry : gradeBands.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject band = entry.toObject();
        out.append({band.value(QLatin1String("grade")).toString(),
                    numberOf(band.value(QLatin1String("minScore"))),
                    band.value(QLatin1String("remark")).toString()});
    }
    return out;
}

Scale::Scale(QList<Band> bands)
    : m_bands(bands.isEmpty() ? standardScale() : std::move(bands)) {
    // Stable, so of two bands with the same minimum the one listed first wins the lookup.
    std::stable_sort(m_bands.begin(), m_bands.end(),
                     [](const Band& a, const Band& b) { return a.minScore > b.minScore; });
}

Grade Scale::grade(double score) const {
    const qsizetype count = m_bands.size();
    // Starts at the lowest band, so a score below every minimum still gets one. The constructor
    // swaps an empty list for the standard scale, so index is not -1 here. On that scale 69.5
    // misses A (70) and takes B (60).
    qsizetype index = count - 1;
    for (qsizetype i = 0; i < count; ++i) {
        if (m_bands[i].minScore <= score) {
            index = i;
            break;
        }
    }
    const Band& band = m_bands[index];
    return {QStringLiteral("Grade ") + band.grade, band.grade, band.remark, toneOf(index, count)};
}

Grade gradeFor(double score, const QList<Band>& schoolBands) {
    return Scale(schoolBands).grade(score);
}

} // namespace zentrova::grading
