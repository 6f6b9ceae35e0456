#pragma once

#include "shell/theme_tokens.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAbstractButton;

namespace zentrova {

// Gives a button a theme icon that turns while it is spinning (a sync running, a download in progress) and
// stands still otherwise; an empty icon name shows none. Re-tints the icon when the theme changes. Owned by
// the button.
class IconSpin : public QObject {
    Q_OBJECT
public:
    using ColourOf = std::function<QColor(const ThemeTokens&)>;

    IconSpin(QAbstractButton* button, const QString& icon, int size, ColourOf colour);

    void setIconName(const QString& icon);
    void setColour(ColourOf colour);
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spinning; }
    // Degrees the icon is turned by now.
    int angle() const { return m_angle; }

private:
    void render();

    QPointer<QAbstractButton> m_button;
    QString m_icon;
    int m_size;
    ColourOf m_colour;
    bool m_spinning = false;
    int m_angle = 0;
    QTimer m_timer;
};

} // namespace zentrova
