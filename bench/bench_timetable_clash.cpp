// The clash check of one class timetable against the saved timetables of 200 other arms: indexing their
// periods by teacher and day, then checking the timetable's own. Prints "name value" lines (median, worst).
#include "academic/timetable_clashes.h"
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <algorithm>
#include <vector>

using namespace zentrova;

namespace {

constexpr int kArms = 200;
constexpr int kTeachers = 120;
constexpr int kSubjects = 10;
constexpr int kRuns = 40;

QString time(int minutes) {
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Six 40-minute periods a day, the subjects going round with the arm.
QList<TimeSlot> week(int arm) {
    QList<TimeSlot> out;
    for (int d = 0; d < 5; ++d) {
        for (int p = 0; p < 6; ++p) {
            const int start = 8 * 60 + p * 40;
            out.append({QString(), timetable::days().at(d), time(start), time(start + 40),
                        QJsonObject{{QStringLiteral("subjectName"),
                                     QStringLiteral("Subject %1").arg((d * 2 + p + arm) % kSubjects)}}});
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<timetable::ArmTimetable> others;
    QList<timetable::Teaching> teachings;
    for (int a = 0; a <= kArms; ++a) {
        const QString id = QStringLiteral("arm-%1").arg(a);
        others.append({id, QStringLiteral("Arm %1").arg(a), week(a)});
        for (int s = 0; s < kSubjects; ++s) {
            const int teacher = (a * 7 + s * 13) % kTeachers;
            timetable::Teaching t;
            t.classId = id;
            t.classLabel = QStringLiteral("Arm %1").arg(a);
            t.subjectName = QStringLiteral("Subject %1").arg(s);
            t.teacherKey = QStringLiteral("staff-%1").arg(teacher);
            t.teacherName = QStringLiteral("Teacher %1").arg(teacher);
            t.sessionId = QStringLiteral("ses");
            t.termId = QStringLiteral("term");
            teachings.append(t);
        }
    }
    const timetable::Choice choice{QStringLiteral("ses"), QStringLiteral("term"), QStringLiteral("sec"),
                                   QStringLiteral("arm-0")};
    const timetable::ArmTimetable own = others.first();
    std::vector<double> samples;
    qsizetype clashes = 0;
    QElapsedTimer timer;
    for (int run = 0; run < kRuns; ++run) {
        timer.start();
        const timetable::ClashIndex index(others, teachings, choice, QString(), QString());
        clashes = index.check(own).size();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (clashes == 0) {
        std::fprintf(stderr, "bench_timetable_clash: the generated school should hold clashes\n");
        return 1;
    }
    bench::print("timetable.clash_check_200_classes.ms", bench::median(samples));
    bench::print("timetable.clash_check_200_classes.worst_ms",
                 *std::max_element(samples.begin(), samples.end()));
    return 0;
}
