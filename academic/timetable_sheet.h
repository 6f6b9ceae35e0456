#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace zentrova {

// The printed timetable: a heading and one column per weekday with its periods in time order. Drawn black
// on white whatever the screen's theme, with rules rather than fills.
struct TimetableSheet {
    struct Period {
        QString times;   // "08:00 - 08:45"
        QString subject; // the subject's name
        bool operator==(const Period&) const = default;
    };
    struct Day {
        QString name;
        QList<Period> periods;
        bool operator==(const Day&) const = default;
    };

    QString school;      // may be empty
    QString title;       // "Class Timetable"
    QStringList details; // "Class: JSS 1 Gold", "Section: ...", "Session: ...", "Term: ..."
    QList<Day> days;

    // Rows of the grid: the longest day's number of periods, at least one.
    int rowCount() const;
    // Paints every page on the device, whose page layout is already set (A4 portrait, 10 mm margins).
    // False when the device could not be painted on.
    bool paint(QPagedPaintDevice& device) const;
    // The rows that fit below the heading on the first page and on later ones, for a page of this height.
    static int rowsPerPage(qreal pageHeight, qreal headingHeight, qreal rowHeight);
};

} // namespace zentrova
