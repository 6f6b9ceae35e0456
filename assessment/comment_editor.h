#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace zentrova {
class AppServices;
class BusyButton;
} // namespace zentrova

namespace zentrova::reportcards {

class CommentModel;

// "Comments" under a report sheet: the class teacher's box, the head teacher's for those who may edit
// all comments, "Save comments" and the status line.
class CommentEditor : public QWidget {
    Q_OBJECT
public:
    CommentEditor(AppServices& services, const QJsonObject& record, bool canEditAll,
                  std::function<void(const QJsonObject&)> onSaved, QWidget* parent = nullptr);

    CommentModel* model() const { return m_model; }
    QPlainTextEdit* teacherBox() const { return m_teacher; }
    QPlainTextEdit* headBox() const { return m_head; }
    BusyButton* saveButton() const { return m_save; }
    QLabel* statusLabel() const { return m_status; }

private:
    QPlainTextEdit* buildBox(const QString& placeholder, const QString& name);
    void render();

    CommentModel* m_model;
    QPlainTextEdit* m_teacher = nullptr;
    QPlainTextEdit* m_head = nullptr;
    BusyButton* m_save = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace zentrova::reportcards
