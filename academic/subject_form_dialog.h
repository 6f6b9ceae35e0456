/*
 * Declares the dialog for adding or editing a subject, whose values live in the subjects model and
 * not here; callers pass a new state to render to bring the widgets up to date.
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

// "Add New Subject" / "Edit Subject": title, code (shown in capitals, kept as typed) and section.
class SubjectFormDialog : public QObject {
    Q_OBJECT
public:
    // Parented to `anchor`, so it is destroyed with it.
    SubjectFormDialog(SubjectsModel* model, QWidget* anchor);

    void render(const SubjectsModel::State& state);

    Modal* modal() const { return m_modal; }
    QLineEdit* titleEdit() const { return m_title; }
    QLineEdit* codeEdit() const { return m_code; }
    QComboBox* sectionChoice() const { return m_section; }
    BusyButton* submitButton() const { return m_submit; }
    ErrorBanner* errorBanner() const { return m_error; }

private:
    // Borrowed: it must outlive the dialog's use.
    SubjectsModel* m_model;
    Modal* m_modal;
    ErrorBanner* m_error;
    QLineEdit* m_title;
    QLineEdit* m_code;
    QComboBox* m_section;
    BusyButton* m_submit;
};

} // namespace zentrova
