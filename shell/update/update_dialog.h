#pragma once

#include "core/updater_store.h"
#include "shell/update/update_texts.h"
#include "shell/widgets/modal.h"

#include <QMap>
#include <QTimer>

class QLabel;
class QTextEdit;
class QProgressBar;
class QPushButton;

namespace zentrova {

class BusyButton;

// The update notice: shows the updater's state and is open exactly while the store says so. A press on
// the backdrop does nothing, and while a download runs nothing closes it.
class UpdateDialog : public Modal {
    Q_OBJECT
public:
    UpdateDialog(UpdaterStore& store, QWidget* anchor);

    // The footer button of an action, or nullptr (tests).
    QPushButton* button(update_text::Button which) const { return m_buttons.value(which); }
    QString headTitle() const;
    QString versionText() const;
    // Opens again over what the window shows now (the backdrop is a picture taken when it opens).
    void refreshBackdrop();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHead();
    QWidget* buildBody();
    void buildButtons();
    void render();
    void refreshLook();
    void onButton(update_text::Button which);
    void fitNotes();

    UpdaterStore& m_store;
    QLabel* m_tile = nullptr;
    QLabel* m_headTitle = nullptr;
    QLabel* m_version = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_downloadBox = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_sizes = nullptr;
    QProgressBar* m_bar = nullptr;
    QWidget* m_downloadedBox = nullptr;
    QWidget* m_notesBox = nullptr;
    QTextEdit* m_notes = nullptr;
    QLabel* m_installNote = nullptr;
    QMap<update_text::Button, QPushButton*> m_buttons;
    BusyButton* m_installing = nullptr;
    QTimer m_spin; // turns the downloading icon
    int m_angle = 0;
};

} // namespace zentrova
