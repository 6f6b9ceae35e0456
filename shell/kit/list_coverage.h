#pragma once

#include "shell/kit/list_state.h"
#include "shell/widgets/banner.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace zentrova::kit {

// "Showing the first 200 records the service sent" for a list that may be only its first part; empty for
// a whole list.
QString partialText(const Coverage& coverage);
// "Loading every record: 400 of 1,200" (or "400 so far" when the service did not say how many).
QString progressText(const PageProgress& progress);

// Runs `save` (an export of the list) at once for a whole list; for a partial one, after asking in a
// dialog over `anchor` that names what the file will hold.
void exportCovered(QWidget* anchor, const Coverage& coverage, std::function<void()> save);
QString exportQuestion(const Coverage& coverage);

// The amber line beside a list's count, figures or dialog while the list may be only its first part;
// hidden while the list is whole.
class PartialNotice : public Banner {
    Q_OBJECT
public:
    explicit PartialNotice(QWidget* parent = nullptr);
    void setCoverage(const Coverage& coverage);
};

// A label and a bar while a list arrives in more than one page; hidden otherwise.
class PageProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit PageProgressBar(QWidget* parent = nullptr);
    void setProgress(const PageProgress& progress);
    QString text() const;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace zentrova::kit
