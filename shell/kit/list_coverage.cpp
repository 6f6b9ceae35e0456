#include "shell/kit/list_coverage.h"

#include "shell/kit/notice_dialog.h"
#include "shell/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

namespace zentrova::kit {

namespace {
QString count(qint64 n) {
    return QLocale(QLocale::English).toString(n);
}
} // namespace

QString partialText(const Coverage& coverage) {
    if (!coverage.partial)
        return {};
    return QStringLiteral("Showing the first %1 records the service sent").arg(coverage.shown);
}

QString progressText(const PageProgress& progress) {
    if (!progress.active())
        return {};
    if (progress.total > 0)
        return QStringLiteral("Loading every record: %1 of %2")
            .arg(count(progress.loaded), count(progress.total));
    return QStringLiteral("Loading every record: %1 so far").arg(count(progress.loaded));
}

QString exportQuestion(const Coverage& coverage) {
    return partialText(coverage) +
           QStringLiteral(". The file will hold these %1 records only; the service may hold more.")
               .arg(coverage.shown);
}

void exportCovered(QWidget* anchor, const Coverage& coverage, std::function<void()> save) {
    if (!coverage.partial) {
        save();
        return;
    }
    // One question per screen, asked again for each export.
    const QString name = QStringLiteral("exportPartialQuestion");
    auto* question = anchor->findChild<NoticeDialog*>(name, Qt::FindDirectChildrenOnly);
    if (!question) {
        question = new NoticeDialog(anchor);
        question->setObjectName(name);
    }
    QObject::disconnect(question, &NoticeDialog::confirmed, nullptr, nullptr);
    QObject::connect(question, &NoticeDialog::confirmed, question, std::move(save));
    question->askToGoOn(QStringLiteral("Export XLSX"), exportQuestion(coverage), QStringLiteral("Export"));
}

PartialNotice::PartialNotice(QWidget* parent)
    : Banner(Tone::Waiting, QStringLiteral("alert-triangle"), QString(), parent) {
    setObjectName(QStringLiteral("partialNotice"));
    hide();
}

void PartialNotice::setCoverage(const Coverage& coverage) {
    const QString text = partialText(coverage);
    if (text != this->text())
        setText(text);
    setVisible(!text.isEmpty());
}

PageProgressBar::PageProgressBar(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("pageProgress"));
    m_label->setTextFormat(Qt::PlainText);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(6);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(metrics::space3);
    layout->addWidget(m_label);
    layout->addWidget(m_bar, 1);
    hide();
}

void PageProgressBar::setProgress(const PageProgress& progress) {
    const QString text = progressText(progress);
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    m_label->setText(text);
    setAccessibleName(text);
    if (progress.total > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::min<qint64>(1000, progress.loaded * 1000 / progress.total)));
    } else {
        m_bar->setRange(0, 0); // how many is not known: a busy bar
    }
}

QString PageProgressBar::text() const {
    return isVisibleTo(parentWidget()) ? m_label->text() : QString();
}

} // namespace zentrova::kit
