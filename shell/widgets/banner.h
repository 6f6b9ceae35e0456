#pragma once

#include "shell/theme_tokens.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace zentrova {

class IconLabel;

// A tinted box with an icon and one message, e.g. a success notice after a save. ErrorBanner and
// OfflineNotice are the fixed kinds.
class Banner : public QFrame {
    Q_OBJECT
public:
    Banner(Tone tone, const QString& icon, const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setTone(Tone tone, const QString& icon);
    // A close button at the end ("Dismiss"); pressing it emits closeRequested, the owner hides the banner.
    void setClosable(bool closable);
    QPushButton* closeButton() const { return m_close; }

signals:
    void closeRequested();

private:
    void refreshCloseIcon();

    IconLabel* m_icon;
    QLabel* m_label;
    QPushButton* m_close = nullptr;
    Tone m_tone;
};

} // namespace zentrova
