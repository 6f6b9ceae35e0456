#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QPushButton;

namespace zentrova {

class Modal;

// A short message in a window dialog: an alert with "OK", or a question about an irreversible action with
// "Cancel" (the default: Enter cancels) and a confirming button filled red. The focus returns where it
// was. Nothing blocks: the answer arrives as a signal.
class NoticeDialog : public QObject {
    Q_OBJECT
public:
    explicit NoticeDialog(QWidget* anchor);

    void showAlert(const QString& title, const QString& text);
    void ask(const QString& title, const QString& text, const QString& confirmText);
    // A question before an action that can be undone (e.g. saving a file of a partial list): the
    // confirming button is the primary one and Enter presses it.
    void askToGoOn(const QString& title, const QString& text, const QString& confirmText);
    void close();
    bool isOpen() const;
    // Follow a model's state: the question while `asking`, the alert while `text` is not empty; closed
    // otherwise.
    void showQuestionWhile(bool asking, const QString& title, const QString& text,
                           const QString& confirmText);
    void showAlertWhile(const QString& title, const QString& text);

    Modal* modal() const { return m_modal; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void confirmed();
    // Closed without confirming (OK of an alert, Cancel, Escape, the close button).
    void dismissed();

private:
    void show(const QString& title, const QString& text, const QString& button, const QString& styleClass);

    Modal* m_modal;
    QLabel* m_text;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    bool m_alert = false;
    bool m_answered = false;
};

} // namespace zentrova
