#include "shell/kit/detail_grid.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova::kit {

DetailGrid::DetailGrid(QWidget* body)
    : m_body(body) {
    setHorizontalSpacing(metrics::space4);
    setVerticalSpacing(metrics::space2);
    setColumnStretch(1, 1);
}

QLabel* DetailGrid::add(const QString& label, bool wrap) {
    auto* value = new QLabel(m_body);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(wrap);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    add(label, value);
    return value;
}

void DetailGrid::add(const QString& label, QWidget* value) {
    const int row = m_rows++;
    auto* name = new QLabel(label, m_body);
    Theme::setStyleClass(name, QStringLiteral("label"));
    addWidget(name, row, 0);
    addWidget(value, row, 1, Qt::AlignLeft);
}

QHBoxLayout* profileHead(QWidget* body, const QString& avatarName, QLabel** avatar, QLabel** name,
                         QLabel** line) {
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space3);
    *avatar = new QLabel(body);
    (*avatar)->setObjectName(avatarName);
    (*avatar)->setAlignment(Qt::AlignCenter);
    (*avatar)->setFixedSize(48, 48);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    *name = new QLabel(body);
    (*name)->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(*name, QStringLiteral("card-title"));
    *line = new QLabel(body);
    (*line)->setTextFormat(Qt::PlainText);
    Theme::setStyleClass(*line, QStringLiteral("muted"));
    names->addWidget(*name);
    names->addWidget(*line);
    top->addWidget(*avatar);
    top->addLayout(names, 1);
    return top;
}

} // namespace zentrova::kit
