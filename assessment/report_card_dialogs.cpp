#include "assessment/report_card_dialogs.h"

#include "assessment/comment_editor.h"
#include "assessment/report_sheet.h"
#include "assessment/report_sheet_print.h"
#include "assessment/report_sheet_view.h"
#include "assessment/results_rules.h"
#include "core/formatting.h"
#include "shell/print/print_dialog.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/widgets/modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zentrova::reportcards {

namespace {

const StyleRules
    kStyle(QStringLiteral("QFrame#reportCardBar { background: @surface-muted@; border-radius: 6px; }"));

QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

QString sessionOf(const QJsonObject& record) {
    return text(record.value(QLatin1String("session")).toObject(), "session");
}

QString termOf(const QJsonObject& record) {
    return text(record.value(QLatin1String("term")).toObject(), "term");
}

Modal* buildModal(QWidget* parent, const QString& title) {
    auto* modal = new Modal(parent, title);
    modal->setWide(true);
    QObject::connect(modal, &Modal::closeRequested, modal, [modal] { modal->setOpen(false); });
    QObject::connect(modal, &Modal::closed, modal, &QObject::deleteLater);
    return modal;
}

QPushButton* saveAsPdfButton(Modal* modal, QWidget* parent, std::function<QList<QJsonObject>()> records,
                             QString schoolName, QString fileName) {
    QPushButton* save = modal->addButton(QStringLiteral("Save as PDF"));
    save->setObjectName(QStringLiteral("reportCardsSavePdf"));
    QPointer<QWidget> owner(parent);
    QObject::connect(save, &QPushButton::clicked, modal, [owner, records, schoolName, fileName] {
        if (!owner)
            return;
        saveDocumentAsPdf(owner, sheetsDocument(records(), schoolName), fileName, fileName);
    });
    return save;
}

// One record of the class dialog: its bar, its sheet and its editor, rebuilt when its comments change.
class ClassCard : public QWidget {
public:
    ClassCard(AppServices& services, QJsonObject record, const Context& context,
              std::shared_ptr<QList<QJsonObject>> records, qsizetype index,
              std::function<void(const QJsonObject&)> onSaved, QWidget* printFrom, QWidget* parent)
        : QWidget(parent)
        , m_services(services)
        , m_context(context)
        , m_records(std::move(records))
        , m_index(index)
        , m_onSaved(std::move(onSaved))
        , m_printFrom(printFrom) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 12);
        auto* bar = new QFrame(this);
        bar->setObjectName(QStringLiteral("reportCardBar"));
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(10, 6, 6, 6);
        m_name = new QLabel(studentName(record), bar);
        Theme::setStyleClass(m_name, QStringLiteral("card-title"));
        barLayout->addWidget(m_name, 1);
        auto* print = new QPushButton(QStringLiteral("Print"), bar);
        print->setObjectName(QStringLiteral("reportCardPrint"));
        print->setAccessibleName(QStringLiteral("Print the report card of %1").arg(studentName(record)));
        barLayout->addWidget(print);
        layout->addWidget(bar);
        m_sheet = new ReportSheetView(record, context.schoolName, this);
        layout->addWidget(m_sheet, 0, Qt::AlignHCenter);
        m_layout = layout;
        buildEditor(record);
        connect(print, &QPushButton::clicked, this,
                [this] { printReportSheets(m_printFrom, {m_records->at(m_index)}, m_context.schoolName); });
    }

private:
    void buildEditor(const QJsonObject& record) {
        if (text(record, "resultId").isEmpty() || !m_context.canComment)
            return;
        QPointer<ClassCard> self(this);
        m_editor = new CommentEditor(
            m_services, record, m_context.canEditAllComments,
            [self](const QJsonObject& saved) {
                if (self)
                    self->saved(saved);
            },
            this);
        m_layout->addWidget(m_editor);
    }

    void saved(const QJsonObject& record) {
        (*m_records)[m_index] = record;
        m_sheet->setRecord(record);
        // The editor starts again from the saved record; the old one goes once its save has returned.
        if (m_editor) {
            m_editor->hide();
            m_editor->deleteLater();
            m_editor = nullptr;
        }
        buildEditor(record);
        if (m_onSaved)
            m_onSaved(record);
    }

    AppServices& m_services;
    Context m_context;
    std::shared_ptr<QList<QJsonObject>> m_records;
    qsizetype m_index;
    std::function<void(const QJsonObject&)> m_onSaved;
    QPointer<QWidget> m_printFrom;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_name = nullptr;
    ReportSheetView* m_sheet = nullptr;
    CommentEditor* m_editor = nullptr;
};

} // namespace

QString classSubtitle(const QString& classCode, const QString& session, const QString& term, int count) {
    return QStringLiteral("%1 · %2 · %3 · %4 students").arg(classCode, session, term).arg(count);
}

QString printAllText(int count) {
    return QStringLiteral("Print all (%1)").arg(count);
}

void openReportCard(QWidget* parent, AppServices& services, const QJsonObject& record, const Context& context,
                    std::function<void(const QJsonObject&)> onSaved) {
    Modal* modal = buildModal(parent, QStringLiteral("Report card"));
    modal->setObjectName(QStringLiteral("reportCardDialog"));
    auto current = std::make_shared<QList<QJsonObject>>(QList<QJsonObject>{record});
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    if (results::scoresChangedSince(record)) {
        auto* changed =
            new Banner(Tone::Waiting, QStringLiteral("alert-triangle"), results::scoresChangedText(), body);
        changed->setObjectName(QStringLiteral("reportCardScoresChanged"));
        layout->addWidget(changed);
    }
    auto* sheet = new ReportSheetView(record, context.schoolName, body);
    layout->addWidget(sheet, 0, Qt::AlignHCenter);
    if (!text(record, "resultId").isEmpty() && context.canComment) {
        QPointer<ReportSheetView> view(sheet);
        layout->addWidget(new CommentEditor(
            services, record, context.canEditAllComments,
            [view, current, onSaved](const QJsonObject& saved) {
                (*current)[0] = saved;
                if (view)
                    view->setRecord(saved);
                if (onSaved)
                    onSaved(saved);
            },
            body));
    }
    modal->setBody(body);
    saveAsPdfButton(
        modal, parent, [current] { return *current; }, context.schoolName, studentFileName(record));
    QPushButton* print = modal->addButton(QStringLiteral("Print"), QStringLiteral("primary"));
    print->setObjectName(QStringLiteral("reportCardPrint"));
    QPointer<QWidget> from(parent);
    const QString schoolName = context.schoolName;
    QObject::connect(print, &QPushButton::clicked, modal,
                     [from, current, schoolName] { printReportSheets(from, *current, schoolName); });
    modal->open();
}

void openClassReportCards(QWidget* parent, AppServices& services, const QString& classCode,
                          const QString& session, const QString& term, const QList<QJsonObject>& records,
                          const Context& context, std::function<void(const QJsonObject&)> onSaved) {
    Modal* modal = buildModal(parent, QStringLiteral("Class report cards"));
    modal->setObjectName(QStringLiteral("classReportCardsDialog"));
    auto current = std::make_shared<QList<QJsonObject>>(records);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    auto* subtitle = new QLabel(classSubtitle(classCode, session, term, int(records.size())), body);
    subtitle->setObjectName(QStringLiteral("classReportCardsSubtitle"));
    Theme::setStyleClass(subtitle, QStringLiteral("muted"));
    layout->addWidget(subtitle);
    if (std::any_of(records.cbegin(), records.cend(), results::scoresChangedSince)) {
        auto* changed =
            new Banner(Tone::Waiting, QStringLiteral("alert-triangle"), results::scoresChangedText(), body);
        changed->setObjectName(QStringLiteral("reportCardScoresChanged"));
        layout->addWidget(changed);
    }
    for (qsizetype i = 0; i < records.size(); ++i)
        layout->addWidget(new ClassCard(services, records.at(i), context, current, i, onSaved, parent, body));
    modal->setBody(body);

    const QString fileName = classFileName(
        classCode, session.isEmpty() && !records.isEmpty() ? sessionOf(records.first()) : session,
        term.isEmpty() && !records.isEmpty() ? termOf(records.first()) : term);
    saveAsPdfButton(
        modal, parent, [current] { return *current; }, context.schoolName, fileName);
    QPushButton* printAll = modal->addButton(printAllText(int(records.size())), QStringLiteral("primary"));
    printAll->setObjectName(QStringLiteral("reportCardsPrintAll"));
    printAll->setEnabled(!records.isEmpty());
    QPointer<QWidget> from(parent);
    const QString schoolName = context.schoolName;
    QObject::connect(printAll, &QPushButton::clicked, modal, [from, current, schoolName] {
        printReportSheets(from, *current, schoolName, PrintService::Show::Preview);
    });
    modal->open();
}

} // namespace zentrova::reportcards
