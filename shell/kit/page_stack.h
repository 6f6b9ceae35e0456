#pragma once

#include <QStackedWidget>

namespace zentrova {

// A stacked widget as tall as the page it shows (QStackedWidget takes the largest page's size), so that
// a short table is not followed by the empty space of a taller loading or empty state.
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace zentrova
