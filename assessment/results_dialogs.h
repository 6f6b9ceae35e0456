#pragma once

#include "assessment/results_model.h"

#include <QObject>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zentrova {

class BusyButton;
class Modal;

// The results list's dialogs: generating a class's results and choosing a class's report cards.
class ResultsDialogs : public QObject {
    Q_OBJECT
public:
    // The model is kept as a bare pointer and has to outlive this object; the anchor is its
    // QObject parent and deletes it.
    ResultsDialogs(ResultsModel* model, QWidget* anchor);
    void render();

    Modal* generateModal() const { return m_generate; }
    QComboBox* sessionChoice() const { return m_session; }
    QComboBox* termChoice() const { return m_term; }
    QComboBox* classChoice() const { return m_class; }
    BusyButton* generateButton() const { return m_submit; }
    QLabel* generateError() const { return m_error; }
    QLabel* coverageLabel() const { return m_coverage; }
    QLabel* generateSuccess() const { return m_success; }
    Modal* pickerModal() const { return m_picker; }
    QList<QPushButton*> setButtons() const { return m_setButtons; }

signals:
    void setChosen(const QString& key);

private:
    void buildGenerate(QWidget* anchor);
    void buildPicker(QWidget* anchor);

    ResultsModel* m_model;
    Modal* m_generate = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_term = nullptr;
    QComboBox* m_class = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_coverage = nullptr;
    QLabel* m_success = nullptr;
    BusyButton* m_submit = nullptr;
    Modal* m_picker = nullptr;
    QVBoxLayout* m_setList = nullptr;
    QList<QPushButton*> m_setButtons;
    // Keys and counts of the sets the present buttons were built from; render() compares them.
    QStringList m_shownKeys;
};

} // namespace zentrova
