#pragma once

#include <QGridLayout>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace zentrova::kit {

// A record's profile: rows of "Label:" and a plain-text value the person may select.
class DetailGrid : public QGridLayout {
public:
    explicit DetailGrid(QWidget* body);

    // A value label of its own; only a list should wrap (an address broken at its hyphen reads as two).
    QLabel* add(const QString& label, bool wrap = false);
    void add(const QString& label, QWidget* value);

private:
    QWidget* m_body;
    int m_rows = 0;
};

// The top of a profile: the round initials (`avatarName` styles them), the name and one muted line.
QHBoxLayout* profileHead(QWidget* body, const QString& avatarName, QLabel** avatar, QLabel** name,
                         QLabel** line);

} // namespace zentrova::kit
