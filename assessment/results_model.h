#pragma once

#include "assessment/results_rules.h"
#include "core/records/assignments.h"
#include "core/records/classes.h"
#include "core/records/periods.h"
#include "shell/kit/screen_model.h"

namespace zentrova {

// The results list, its report-card sets, the generate dialog, and the score sheets kept by a user who
// cannot open Subjects.
class ResultsModel : public kit::ScreenModel {
    Q_OBJECT
public:
    struct Generate {
        bool open = false;
        QList<SessionRecord> sessions;
        QList<QJsonObject> terms; // as the service sends them: a term names its session in more than one way
        QList<ClassArm> classes;
        QString session; // _id
        QString term;    // _id
        QString classId;
        bool generating = false;
        QString error;
        QString success;
        // What the results would be made from: one line per subject of the class that term
        // ("Mathematics: 2 of 16 students scored"), worked out before generating.
        QStringList coverage;
        bool incomplete = false; // some subject's sheet leaves students unscored: generating again agrees
        bool checking = false;
    };
    struct State {
        kit::ListState<results::ResultRow> rows;
        bool pickerOpen = false;
        Generate generate;
        bool keepsSheets = false; // the user cannot open Subjects: their sheets are listed here
        kit::ListState<subjects::Assignment> sheets;
    };

    ResultsModel(AppServices& services, QString tabId, QObject* parent = nullptr);
    const State& state() const { return m_state; }
    QList<results::CardSet> sets() const;
    QList<QJsonObject> offeredTerms() const;
    QJsonObject profile() const;

    QCoro::Task<> load();
    QCoro::Task<> loadResults();

    void openPicker();
    void closePicker();

    QCoro::Task<> openGenerate();
    void closeGenerate();
    void setGenerateSession(const QString& id);
    void setGenerateTerm(const QString& id);
    void setGenerateClass(const QString& id);
    QCoro::Task<bool> generate();

    // Opens the sheet in this tab, replacing what it shows.
    void openScoreSheet(const QString& assignmentId);

    // A record whose comments were saved (sent or queued): listed with them at once, and kept over cached
    // answers (which predate it) until the service itself answers.
    void applySavedRecord(const QJsonObject& record);

private:
    QCoro::Task<> loadSheets();
    // The coverage of the chosen class's sheets; false when it could not be worked out.
    QCoro::Task<bool> checkCoverage();
    void layOverSaved();
    QHash<QString, QJsonObject> m_saved; // by result key
    QString m_tabId;
    State m_state;
};

} // namespace zentrova
