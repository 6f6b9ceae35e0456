#include "shell/kit/detail_rows.h"

#include "shell/theme.h"

#include <QGridLayout>
#include <QLabel>

namespace zentrova::kit {

DetailRows::DetailRows(QWidget* parent)
    : m_parent(parent)
    , m_grid(new QGridLayout) {
    m_grid->setHorizontalSpacing(metrics::space3);
    m_grid->setVerticalSpacing(metrics::space2);
    m_grid->setColumnStretch(1, 1);
}

QLabel* DetailRows::add(const QString& labelText, bool optional) {
    auto* label = new QLabel(labelText, m_parent);
    label->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(label, QStringLiteral("label"));
    auto* value = new QLabel(m_parent);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setBuddy(value);
    const int row = m_next++;
    m_grid->addWidget(label, row, 0, Qt::AlignTop);
    m_grid->addWidget(value, row, 1);
    m_rows.append({label, value, optional});
    return value;
}

QLabel* DetailRows::addHeading(const QString& text) {
    auto* heading = new QLabel(text, m_parent);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    Theme::setStyleClass(heading, QStringLiteral("card-title"));
    m_grid->addWidget(heading, m_next++, 0, 1, 2);
    return heading;
}

void DetailRows::setValues(const QStringList& values) {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i);
        const QString text = values.value(i);
        r.value->setText(text);
        if (r.optional) {
            r.label->setVisible(!text.isEmpty());
            r.value->setVisible(!text.isEmpty());
        }
    }
}

QLabel* DetailRows::value(const QString& label) const {
    for (const Row& r : m_rows) {
        if (r.label->text() == label)
            return r.value;
    }
    return nullptr;
}

} // namespace zentrova::kit
