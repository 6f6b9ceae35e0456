#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

namespace zentrova::grading {

// One band of a grading scale.
struct Band {
    QString grade;
    double minScore = 0;
    QString remark;
    bool operator==(const Band&) const = default;
};

// How a grade badge is coloured: by the band's rank from the top, the lowest band always Lowest. The
// screens map it to their theme's colours (green, blue, amber, orange, red).
enum class GradeTone { First, Second, Third, Lower, Lowest };

struct Grade {
    QString displayGrade; // "Grade B"
    QString waec;         // "B"
    QString remark;
    GradeTone tone = GradeTone::Lowest;
    bool operator==(const Grade&) const = default;
};

// A (0 to 100) ... F, the scale of a school that has none of its own.
const QList<Band>& standardScale();
// The school's `gradeBands` as bands; entries that are not objects are left out.
QList<Band> bandsFrom(const QJsonValue& gradeBands);

// A scale ready for lookups: the school's bands (the standard scale when there are none), sorted from the
// highest minScore down. Build it once per display, then grade every score with it.
class Scale {
public:
    explicit Scale(QList<Band> bands = {});
    Grade grade(double score) const;
    const QList<Band>& bands() const { return m_bands; }

private:
    QList<Band> m_bands;
};

// The one lookup every screen uses: a score at or above a band's minimum takes it; below every minimum,
// the lowest band.
Grade gradeFor(double score, const QList<Band>& schoolBands);

} // namespace zentrova::grading
