#pragma once

#include "shell/widgets/card.h"

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace zentrova::kit {

// The bar over a list: a search box that takes the room, then the filters, each with its label.
class FilterBar : public Card {
    Q_OBJECT
public:
    explicit FilterBar(const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* addSearch(const QString& objectName, const QString& placeholder,
                         const QString& accessibleName);
    // `label` may be empty: the box is then named by `accessibleName` alone.
    QComboBox* addChoice(const QString& label, const QString& objectName, const QString& accessibleName,
                         int minimumWidth = 0);

private:
    QHBoxLayout* m_row;
};

} // namespace zentrova::kit
