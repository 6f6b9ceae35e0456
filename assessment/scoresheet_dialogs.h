/*
 * Declares the widget side of the score sheet's dialogs, which keep no scores of their own. The
 * constructor builds the widgets around a given model, and render() must be called after that
 * model's state changes to bring them up to date. The accessors hand out the inner widgets, which
 * stay the same objects for the life of this class.
 */
#pragma once

#include "assessment/scoresheet_model.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentrova {

class FileDropArea;
class FormField;
class Modal;
class NoticeDialog;
class ScoreField;

// The score sheet's dialogs: one student's scores, the import and the unreadable-file message.
class ScoreSheetDialogs : public QObject {
    Q_OBJECT
public:
    ScoreSheetDialogs(ScoreSheetModel* model, QWidget* anchor);
    void render();

    Modal* scoreModal() const { return m_score; }
    ScoreField* scoreField(scoresheet::Field field) const { return m_fields.value(field); }
    FormField* scoreFormField(scoresheet::Field field) const { return m_formFields.value(field); }
    QLabel* calculatedTotal() const { return m_total; }
    QLabel* projectedGrade() const { return m_grade; }
    QPushButton* updateButton() const { return m_update; }
    Modal* importModal() const { return m_import; }
    QLabel* importText() const { return m_importText; }
    FileDropArea* dropArea() const { return m_drop; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildScore(QWidget* anchor);
    void buildImport(QWidget* anchor);
    void browse();

    // Used from the constructor on without a null check, so it must be a valid model.
    ScoreSheetModel* m_model;
    Modal* m_score = nullptr;
    QLabel* m_reg = nullptr;
    QMap<scoresheet::Field, ScoreField*> m_fields;
    QMap<scoresheet::Field, FormField*> m_formFields;
    QLabel* m_total = nullptr;
    QLabel* m_grade = nullptr;
    QPushButton* m_update = nullptr;
    // Student the open dialog was last filled for; empty while it is closed.
    QString m_shownStudent;
    Modal* m_import = nullptr;
    QLabel* m_importText = nullptr;
    FileDropArea* m_drop = nullptr;
    // Guarded pointer, because the chooser deletes itself on closing.
    QPointer<QFileDialog> m_chooser;
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
