#pragma once

#include "admin/notification_model.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace zentrova {

namespace kit {
template <typename Form> class FormFields;
} // namespace kit

class BusyButton;
class ErrorBanner;
class FormField;
class Modal;
class NoticeDialog;
class StatusChip;

// The notice board's dialogs: the notice itself with its actions, publishing, editing, the two questions
// and the message box of a refused switch or delete.
class NotificationDialogs : public QObject {
    Q_OBJECT
public:
    NotificationDialogs(NotificationModel& model, QWidget* anchor);
    ~NotificationDialogs() override;

    void render();

    Modal* notice() const { return m_notice; }
    QLabel* noticeText(const char* name) const; // "header", "meta", "from", "class", "message"
    QWidget* attachment() const { return m_attachment; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* switchButton() const { return m_switch; }
    QPushButton* editButton() const { return m_edit; }

    Modal* publish() const { return m_publish; }
    QComboBox* audienceChoice() const { return m_type; }
    QComboBox* classChoice() const { return m_class; }
    FormField* classField() const { return m_classField; }
    QLineEdit* headline() const { return m_header; }
    QPlainTextEdit* body() const { return m_message; }
    QLabel* fileName() const { return m_file; }
    ErrorBanner* publishError() const { return m_publishError; }
    BusyButton* publishButton() const { return m_send; }

    Modal* editor() const { return m_editor; }
    QLineEdit* editHeadline() const { return m_editHeader; }
    QPlainTextEdit* editMessage() const { return m_editMessage; }
    ErrorBanner* editError() const { return m_editError; }
    BusyButton* saveButton() const { return m_save; }

    NoticeDialog* question() const { return m_question; }
    NoticeDialog* alert() const { return m_alert; }

private:
    void buildNotice();
    void buildPublish();
    void buildEditor();
    void chooseFile();

    NotificationModel& m_model;
    QWidget* m_anchor;
    Modal* m_notice = nullptr;
    QHash<QString, QLabel*> m_texts;
    StatusChip* m_badge = nullptr;
    QWidget* m_attachment = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_edit = nullptr;

    std::unique_ptr<kit::FormFields<NotificationModel::PublishForm>> m_publishFields;
    std::unique_ptr<kit::FormFields<NotificationModel::EditForm>> m_editFields;
    Modal* m_publish = nullptr;
    ErrorBanner* m_publishError = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_class = nullptr;
    FormField* m_classField = nullptr;
    QLineEdit* m_header = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLabel* m_file = nullptr;
    QPushButton* m_removeFile = nullptr;
    BusyButton* m_send = nullptr;
    QPointer<QFileDialog> m_chooser;

    Modal* m_editor = nullptr;
    ErrorBanner* m_editError = nullptr;
    QLineEdit* m_editHeader = nullptr;
    QPlainTextEdit* m_editMessage = nullptr;
    BusyButton* m_save = nullptr;

    NoticeDialog* m_question = nullptr;
    NoticeDialog* m_alert = nullptr;
};

} // namespace zentrova
