#pragma once

#include "shell/theme_tokens.h"

#include <QLabel>

#include <functional>

namespace zentrova {

// A theme icon shown as a label, re-tinted when the theme changes. Decorative: the text beside it says
// what it means.
class IconLabel : public QLabel {
    Q_OBJECT
public:
    using ColourOf = std::function<QColor(const ThemeTokens&)>;

    IconLabel(const QString& icon, int size, ColourOf colour, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    void setColour(ColourOf colour);
    const QString& iconName() const { return m_icon; }

private:
    void refresh();

    QString m_icon;
    int m_size;
    ColourOf m_colour;
};

} // namespace zentrova
