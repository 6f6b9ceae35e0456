#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace zentrova {
class AppServices;
}

namespace zentrova::reportcards {

struct Context {
    QString schoolName;
    bool canEditAllComments = false;
    // The comment editor is offered at all (the class's form master, the leadership, the exam officer).
    bool canComment = true;
};

// "Report card": one student's sheet with "Print", "Save as PDF" and the comment editor. `record` is one
// result record as the service returns it; `onSaved` gets the record with its new comments.
void openReportCard(QWidget* parent, AppServices& services, const QJsonObject& record, const Context& context,
                    std::function<void(const QJsonObject&)> onSaved);

// "Class report cards": every record of a class's set (already ordered by position, then name), each with
// its own "Print" and comment editor, and "Print all ({n})" (the print preview of the whole class) and
// "Save as PDF" (the whole class in one file).
void openClassReportCards(QWidget* parent, AppServices& services, const QString& classCode,
                          const QString& session, const QString& term, const QList<QJsonObject>& records,
                          const Context& context, std::function<void(const QJsonObject&)> onSaved);

// Texts of the dialogs.
QString classSubtitle(const QString& classCode, const QString& session, const QString& term, int count);
QString printAllText(int count); // "Print all (30)"

} // namespace zentrova::reportcards
