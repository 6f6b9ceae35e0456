#pragma once

#include "assessment/scoresheet_rules.h"
#include "core/grading.h"
#include "shell/kit/screen_model.h"

#include <QTimer>

namespace zentrova {

// One subject-class assignment's score sheet: its students with their scores, graded live, saved whole.
class ScoreSheetModel : public kit::ScreenModel {
    Q_OBJECT
public:
    enum class View { Cards, Table };
    static constexpr int kSavedMs = 4000;

    // The score dialog: one student's fields as typed and their problems after a refused submit.
    struct ScoreDialog {
        QString studentId;
        QMap<scoresheet::Field, QString> text;
        QMap<scoresheet::Field, QString> problems;
    };

    struct State {
        QString subjectClassId;
        bool loading = true;
        QString loadError;
        kit::Origin origin;
        QString subjectName;
        QString classLabel;
        QList<scoresheet::Row> rows;
        View view = View::Cards;
        QString search;
        kit::ClientPager pager{1, 12};
        bool saving = false;
        bool saved = false; // "Saved!" for four seconds after a save that was sent or queued
        QString saveError;
        std::optional<ScoreDialog> dialog;
        bool importOpen = false;
        QString importAlert; // the unreadable-file message while shown
        // Edits not yet saved (sent or queued): kept with the tab while it is open.
        bool dirty = false;
        // The last score refused where it was typed, and its cell.
        QString entryProblem;
        QString entryStudent;
        std::optional<scoresheet::Field> entryField;
    };
    struct Editing {
        QString studentId;
        scoresheet::Field field;
        double before = 0;
    };

    // What the tab keeps of a sheet with unsaved edits while its screen is not shown.
    struct Draft {
        QString subjectClassId;
        QString subjectName;
        QString classLabel;
        QList<scoresheet::Row> rows;
        View view = View::Cards; // where the teacher was typing
        int page = 1;
    };

    // `tabId`: the workspace tab the sheet is shown in, which keeps its unsaved edits (none: not kept).
    ScoreSheetModel(AppServices& services, QString subjectClassId, QObject* parent = nullptr,
                    QString tabId = {});

    const State& state() const { return m_state; }
    // Read afresh each time, so a change of the school setting shows at once.
    int noOfCa() const;
    grading::Scale scale() const;

    QList<scoresheet::Row> keptRows() const;
    QList<scoresheet::Row> pageRows() const;
    scoresheet::Figures figures() const;
    // Every score outside its limit (from an import, or saved so by an earlier version): while any is
    // listed the sheet is not saved.
    QStringList outOfLimits() const;
    // "Discard the unsaved scores of Mathematics JSS 1 Gold?"
    QString discardQuestion() const;
    const scoresheet::Row* row(const QString& studentId) const;

    QCoro::Task<> load();
    // Another sheet in the same tab: what is shown is replaced by it.
    QCoro::Task<> showSheet(QString subjectClassId);
    QCoro::Task<bool> save();

    void setView(View view);
    void setSearch(const QString& search);
    void setPage(int page);
    void setPageSize(int size);
    // An edit in the table: an empty field is 0; a text that is not a number, or a score outside its
    // limit, is refused (the score stays) with the problem named.
    void setScore(const QString& studentId, scoresheet::Field field, const QString& text);
    // Typing into a cell begins: a refused score puts back what the cell held now, never a prefix of
    // the refused text ("7" of "75").
    void startEditing(const QString& studentId, scoresheet::Field field);
    // The cell's editor closed: its refusal is no longer beside it.
    void dismissEntryProblem();

    void openScoreDialog(const QString& studentId);
    void setDialogText(scoresheet::Field field, const QString& text);
    // "Calculated Total": the fields in use, rounded to one decimal; graded as rounded.
    double dialogTotal() const;
    // False (with the problems marked) while a field is empty, out of range or off the 0.5 step.
    bool submitScoreDialog();
    void closeScoreDialog();

    SpreadsheetTable exportTable() const;
    QString exportFileName() const;
    void openImport();
    void closeImport();
    // Reads the chosen file; false (with the alert) when it cannot be parsed, and the rows stay.
    bool importFile(const QString& path);
    void dismissImportAlert();

private:
    std::optional<Editing> m_editing;
    void takeSheet(kit::Loaded<scoresheet::Sheet> answer);
    // The rows changed by the user: marked unsaved and kept with the tab.
    void edited();
    void keepDraft(); // what the tab keeps, while edits are unsaved
    void markSaved(const QList<scoresheet::Row>& sent);

    State m_state;
    QString m_tabId;
    QTimer m_savedTimer;
};

} // namespace zentrova
