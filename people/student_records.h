#pragma once

#include "core/records/classes.h"
#include "core/records/students.h"
#include "core/spreadsheet_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace zentrova {

namespace students {

inline constexpr const char* kAll = "ALL";
// The directory's own copy of the last list, the bare array. Its endpoint label is not a request path, so
// a lookup by the `/student` endpoint never finds it.
inline constexpr const char* kCacheKey = "students_list";

// "Okafor, Ada Chioma".
QString directoryName(const StudentRecord& s);
// "AO".
QString initials(const StudentRecord& s);
// "JSS 1 Gold": a class arm's code and its name.
QString armLabel(const ClassArm& arm);
// "JSS 1 • Gold", "N/A" without a class.
QString classText(const StudentRecord& s);
// "Male".
QString genderText(const QString& gender);
// The id of the arm's embedded section; empty when the section is only a name or missing.
QString embeddedSectionId(const ClassArm& arm);

// Whether the search (already in lower case), the class filter and the gender filter let the student through.
bool matches(const StudentRecord& s, const QString& lowerSearch, const QString& classId,
             const QString& gender);
// The students the search (full name or registration number, any case), the class filter and the gender
// filter let through, in the list's order.
QList<StudentRecord> filtered(const QList<StudentRecord>& list, const QString& search, const QString& classId,
                              const QString& gender);

// The roster workbook of these students.
SpreadsheetTable rosterTable(const QList<StudentRecord>& list);
QString rosterFileName();

} // namespace students

} // namespace zentrova
