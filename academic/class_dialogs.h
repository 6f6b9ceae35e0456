/*
 * Ties one ClassesModel to the dialogs that show it: construction builds all the widgets, and
 * render() brings them in line with the model's current state. The accessors hand out the widgets
 * made at construction, which are not replaced later, so a caller may keep a pointer for as long
 * as the dialogs exist. Modals, save buttons and banners sit in three parallel lists indexed by
 * the dialog value, while the inputs have members of their own.
 */
#pragma once

#include "academic/classes_model.h"
#include "shell/kit/choices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class FormField;
class Modal;
class NoticeDialog;

// The dialogs of the classes screen (add, bulk, edit, form master), the delete question and the alert of
// a refused delete. Shows the model's state and forwards what is typed and pressed.
class ClassDialogs : public QObject {
    Q_OBJECT
public:
    // The model is kept by reference and not owned, so it has to outlive this object. The anchor
    // becomes the parent and the widget the dialogs are built on.
    ClassDialogs(ClassesModel& model, QWidget* anchor);

    // Reads the full state each time, so several model changes can be shown with one call.
    void render();

    // value() gives nullptr for an index outside the list, where operator[] would require a valid
    // one. The next two accessors work alike.
    Modal* modal(ClassesModel::Dialog dialog) const { return m_modals.value(int(dialog)); }
    BusyButton* saveButton(ClassesModel::Dialog dialog) const { return m_saves.value(int(dialog)); }
    ErrorBanner* errorBanner(ClassesModel::Dialog dialog) const { return m_errors.value(int(dialog)); }
    NoticeDialog* deleteQuestion() const { return m_confirm; }
    NoticeDialog* alert() const { return m_alert; }

    QComboBox* addSection() const { return m_addSection; }
    QLineEdit* addCode() const { return m_addCode; }
    QLineEdit* addSubclass() const { return m_addSubclass; }
    QLineEdit* bulkLevel() const { return m_bulkLevel; }
    QLineEdit* bulkNames() const { return m_bulkNames; }
    FormField* bulkNamesField() const { return m_bulkNamesField; }
    QComboBox* bulkSection() const { return m_bulkSection; }
    QLineEdit* editCode() const { return m_editCode; }
    QLineEdit* editSubclass() const { return m_editSubclass; }
    QComboBox* editSection() const { return m_editSection; }
    QLabel* masterTarget() const { return m_masterTarget; }
    QComboBox* masterTeacher() const { return m_masterTeacher; }
    QComboBox* masterSession() const { return m_masterSession; }
    QComboBox* masterTerm() const { return m_masterTerm; }

private:
    Modal* buildModal(ClassesModel::Dialog dialog, const QString& title, QWidget* body,
                      const QString& saveText);
    FormField* field(ClassesModel::Dialog dialog, const char* name, const QString& label, QWidget* input,
                     QWidget* body);
    void buildAdd();
    void buildBulk();
    void buildEdit();
    void buildMaster();
    // Fills the choice (when its entries changed) and shows `value`, else the prompt, else nothing.
    static void fill(QComboBox* box, const QString& prompt, const QList<choices::Entry>& entries,
                     const QString& value, choices::Prompt mode = choices::Prompt::Shown);

    ClassesModel& m_model;
    QWidget* m_anchor;
    // Filled by buildModal(). One index picks the modal, the save button and the banner that
    // belong together, so the three lists must keep the same length.
    QList<Modal*> m_modals;
    QList<BusyButton*> m_saves;
    QList<ErrorBanner*> m_errors;
    // Links a form field to the key under which the model reports its problem. A name alone would
    // be ambiguous, since several dialogs use the same one.
    struct FieldRef {
        FormField* field;
        ClassesModel::Dialog dialog;
        QString name;
    };
    QList<FieldRef> m_fields;

    QComboBox* m_addSection = nullptr;
    QLineEdit* m_addCode = nullptr;
    QLineEdit* m_addSubclass = nullptr;
    QLineEdit* m_bulkLevel = nullptr;
    QLineEdit* m_bulkNames = nullptr;
    FormField* m_bulkNamesField = nullptr;
    QComboBox* m_bulkSection = nullptr;
    QLineEdit* m_editCode = nullptr;
    QLineEdit* m_editSubclass = nullptr;
    QComboBox* m_editSection = nullptr;
    QLabel* m_masterTarget = nullptr;
    QComboBox* m_masterTeacher = nullptr;
    QComboBox* m_masterSession = nullptr;
    QComboBox* m_masterTerm = nullptr;
    // The two notices are not in m_modals because they follow the state's `deletion` part and not
    // its `dialog` part.
    NoticeDialog* m_confirm = nullptr;
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
