#include "shell/kit/filter_bar.h"

#include "shell/kit/screen_parts.h"
#include "shell/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zentrova::kit {

FilterBar::FilterBar(const QString& objectName, QWidget* parent)
    : Card(parent)
    , m_row(new QHBoxLayout) {
    setObjectName(objectName);
    m_row->setSpacing(metrics::space3);
    body()->addLayout(m_row);
}

QLineEdit* FilterBar::addSearch(const QString& objectName, const QString& placeholder,
                                const QString& accessibleName) {
    auto* search = new QLineEdit(this);
    search->setObjectName(objectName);
    search->setPlaceholderText(placeholder);
    search->setAccessibleName(accessibleName);
    search->setClearButtonEnabled(true);
    addSearchIcon(search);
    m_row->addWidget(search, 1);
    m_row->addSpacing(metrics::space2);
    return search;
}

QComboBox* FilterBar::addChoice(const QString& label, const QString& objectName,
                                const QString& accessibleName, int minimumWidth) {
    auto* box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    if (minimumWidth > 0)
        box->setMinimumWidth(minimumWidth);
    if (!label.isEmpty()) {
        auto* name = new QLabel(label, this);
        Theme::setStyleClass(name, QStringLiteral("label"));
        name->setBuddy(box);
        m_row->addWidget(name);
    }
    m_row->addWidget(box);
    return box;
}

} // namespace zentrova::kit
