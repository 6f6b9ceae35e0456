#include "shell/kit/profile_head.h"

#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova::kit {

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
