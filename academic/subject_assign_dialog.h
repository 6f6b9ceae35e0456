/*
 * Declares the dialog that binds the assignment form to the subjects model; it keeps no copy of
 * the form values, and render is the way state reaches its widgets.
 */
#pragma once

#include "academic/subjects_model.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class Modal;

// "Assign Subject to Class": subject, class stream, teacher's e-mail address, session and term.
class SubjectAssignDialog : public QObject {
    Q_OBJECT
public:
    // `anchor` becomes the QObject parent, which deletes this object along with itself.
    SubjectAssignDialog(SubjectsModel* model, QWidget* anchor);

    void render(const SubjectsModel::State& state);

    Modal* modal() const { return m_modal; }
    QComboBox* subjectChoice() const { return m_subject; }
    QComboBox* classChoice() const { return m_class; }
    QLineEdit* emailEdit() const { return m_email; }
    QComboBox* sessionChoice() const { return m_session; }
    QComboBox* termChoice() const { return m_term; }
    BusyButton* submitButton() const { return m_submit; }
    ErrorBanner* errorBanner() const { return m_error; }

private:
    // Not owned; render calls it, so it must outlive this dialog's use.
    SubjectsModel* m_model;
    Modal* m_modal;
    ErrorBanner* m_error;
    QComboBox* m_subject;
    QComboBox* m_class;
    QLineEdit* m_email;
    QComboBox* m_session;
    QComboBox* m_term;
    BusyButton* m_submit;
};

} // namespace zentrova
