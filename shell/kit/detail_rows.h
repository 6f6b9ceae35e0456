#pragma once

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace zentrova::kit {

// A record's details as label and value rows ("Gender:" Female): values are plain, selectable text, the
// label is the value's buddy, and a row marked optional hides while its value is empty.
class DetailRows {
public:
    explicit DetailRows(QWidget* parent);

    QGridLayout* layout() const { return m_grid; }
    QLabel* add(const QString& label, bool optional = false);
    // A heading across both columns between groups of rows.
    QLabel* addHeading(const QString& text);
    // Values in the order of the rows.
    void setValues(const QStringList& values);
    QLabel* value(const QString& label) const;

private:
    struct Row {
        QLabel* label;
        QLabel* value;
        bool optional;
    };
    QWidget* m_parent;
    QGridLayout* m_grid;
    QList<Row> m_rows;
    int m_next = 0;
};

} // namespace zentrova::kit
