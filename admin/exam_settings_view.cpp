// The Exam Settings page: the portal windows per term, their dialog and the delete question.
#include "admin/settings_pages.h"

#include "core/formatting.h"
#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/notice_dialog.h"
#include "shell/kit/record_table.h"
#include "shell/kit/screen_parts.h"
#include "shell/kit/table_model.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::settings_pages {

namespace {

using settings::PortalSetting;
using PortalForm = SettingsModel::PortalForm;
using PortalTable = kit::RecordTableModel<PortalSetting>;

QVariant portalCell(const settings::Portal& portal, int role) {
    if (role == Qt::DisplayRole)
        return portal.isOpen ? QStringLiteral("Open") : QStringLiteral("Closed");
    if (role == kit::TableModel::ToneRole)
        return int(portal.isOpen ? Tone::Good : Tone::Bad);
    return {};
}

PortalTable* portalTable(QObject* parent) {
    PortalTable::Spec spec;
    spec.key = [](const PortalSetting& p) {
        return p.id;
    };
    spec.name = [](const PortalSetting& p) {
        return (p.term + QLatin1Char(' ') + p.session).trimmed();
    };
    spec.cell = [](const PortalSetting& p, int column, int role) -> QVariant {
        const bool text = role == Qt::DisplayRole || role == Qt::ToolTipRole;
        switch (column) {
        case 0:
            return text ? QVariant(p.term.isEmpty() ? QStringLiteral("—") : p.term) : QVariant();
        case 1:
            return text ? QVariant(p.session.isEmpty() ? QStringLiteral("—") : p.session) : QVariant();
        case 2:
            return portalCell(p.ca, role);
        case 3:
            return text ? QVariant(settings::portalWindowText(p.ca)) : QVariant();
        case 4:
            return portalCell(p.exam, role);
        case 5:
            return text ? QVariant(settings::portalWindowText(p.exam)) : QVariant();
        default:
            return {};
        }
    };
    spec.actions = [](const PortalSetting& p) {
        return QList<kit::RowAction>{
            {QStringLiteral("ca"), p.ca.isOpen ? QStringLiteral("Close CA") : QStringLiteral("Open CA")},
            {QStringLiteral("exam"),
             p.exam.isOpen ? QStringLiteral("Close Exam") : QStringLiteral("Open Exam")},
            {QStringLiteral("edit"), QStringLiteral("Edit"), false, true, QStringLiteral("Edit dates")},
            {QStringLiteral("delete"), QStringLiteral("Delete"), true, true, QStringLiteral("Delete")}};
    };
    return new PortalTable({{QStringLiteral("Term"), 90},
                            {QStringLiteral("Session"), 110},
                            {QStringLiteral("CA Portal"), 80, kit::TableColumn::Kind::Chip},
                            {QStringLiteral("CA Window"), 150},
                            {QStringLiteral("Exam Portal"), 90, kit::TableColumn::Kind::Chip},
                            {QStringLiteral("Exam Window"), 150},
                            {QStringLiteral("Actions"), 260, kit::TableColumn::Kind::Actions}},
                           spec, parent);
}

} // namespace

Page examSettings(SettingsModel* model, QWidget* anchor, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QStringLiteral("Exam Portal Settings"), page);
    QPushButton* create = kit::actionButton(QStringLiteral("Create Exam Settings"), QStringLiteral("plus"),
                                            QStringLiteral("portalCreate"), true);
    card->body()->addWidget(create, 0, Qt::AlignLeft);
    PortalTable* rows = portalTable(page);
    auto* table = new kit::RecordTable(rows, card);
    table->setObjectName(QStringLiteral("portalTable"));
    card->addWidget(table);
    auto* none =
        new QLabel(QStringLiteral("No exam portal settings configured yet. Click \"+ Create Exam Settings\" "
                                  "to setup."),
                   card);
    none->setWordWrap(true);
    none->setObjectName(QStringLiteral("portalNone"));
    card->addWidget(none);
    auto* showing = new QLabel(card);
    showing->setObjectName(QStringLiteral("portalShowing"));
    card->addWidget(showing);
    column->addWidget(card);
    column->addStretch(1);
    QObject::connect(create, &QPushButton::clicked, page, [model] { model->openCreatePortal(); });
    QObject::connect(rows, &kit::TableModel::actionTriggered, page,
                     [model](const QString& id, const QString& key) {
                         if (id == QLatin1String("ca") || id == QLatin1String("exam"))
                             model->togglePortal(key, id == QLatin1String("exam"));
                         else if (id == QLatin1String("edit"))
                             model->openEditPortal(key);
                         else if (id == QLatin1String("delete"))
                             model->askDelete(key);
                     });

    // The dialog: session and term when creating, then the two windows.
    auto* modal = new Modal(anchor, QString());
    modal->setWide(true);
    QVBoxLayout* body = nullptr;
    QWidget* form = kit::formBody(&body);
    auto* session = new QComboBox(form);
    session->setObjectName(QStringLiteral("portalSession"));
    auto* term = new QComboBox(form);
    term->setObjectName(QStringLiteral("portalTerm"));
    auto* choose = new QWidget(form);
    auto* chooseRow = new QHBoxLayout(choose);
    chooseRow->setContentsMargins(0, 0, 0, 0);
    chooseRow->addWidget(new FormField(QStringLiteral("Session"), session, choose));
    chooseRow->addWidget(new FormField(QStringLiteral("Term"), term, choose));
    body->addWidget(choose);
    QObject::connect(session, &QComboBox::activated, session, [model, session](int i) {
        model->choosePortalSession(session->itemData(i).toString());
    });
    QObject::connect(term, &QComboBox::activated, term, [model, term](int i) {
        PortalForm f = model->state().portalForm;
        f.termId = term->itemData(i).toString();
        model->setPortalForm(f);
    });
    QHash<QString, QLineEdit*> pickers;
    QHash<QString, FormField*> pickerFields;
    auto window = [&](const QString& title, const QString& open, const QString& close) {
        body->addWidget(caption(title, form));
        auto* row = new QHBoxLayout;
        for (const QString& name : {open, close}) {
            auto* edit = new QLineEdit(form);
            edit->setObjectName(QStringLiteral("portal-") + name);
            edit->setPlaceholderText(QStringLiteral("DD/MM/YYYY HH:MM"));
            auto* field = new FormField(name.endsWith(QLatin1String("Open")) ? QStringLiteral("Opening")
                                                                             : QStringLiteral("Closing"),
                                        edit, form);
            row->addWidget(field);
            pickers.insert(name, edit);
            pickerFields.insert(name, field);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [model, name](const QString& text) {
                PortalForm f = model->state().portalForm;
                (name == QLatin1String("caOpen")     ? f.caOpen
                 : name == QLatin1String("caClose")  ? f.caClose
                 : name == QLatin1String("examOpen") ? f.examOpen
                                                     : f.examClose) = text;
                model->setPortalForm(f);
            });
        }
        body->addLayout(row);
    };
    window(QStringLiteral("CA Portal Opening & Closing"), QStringLiteral("caOpen"),
           QStringLiteral("caClose"));
    window(QStringLiteral("Exam Portal Opening & Closing"), QStringLiteral("examOpen"),
           QStringLiteral("examClose"));
    modal->setBody(form);
    kit::addCancelButton(modal);
    BusyButton* save = kit::addSubmitButton(modal, QStringLiteral("Create"), QStringLiteral("portalSave"));
    kit::setTabChain({session, term, pickers.value(QStringLiteral("caOpen")),
                      pickers.value(QStringLiteral("caClose")), pickers.value(QStringLiteral("examOpen")),
                      pickers.value(QStringLiteral("examClose"))});
    QObject::connect(modal, &Modal::closeRequested, page, [model] { model->closePortalDialog(); });
    QObject::connect(save, &QPushButton::clicked, page, [model] { model->savePortal(); });

    auto* question = new NoticeDialog(anchor);
    QObject::connect(question->confirmButton(), &QPushButton::clicked, page,
                     [model] { model->confirmDelete(); });
    QObject::connect(question->modal(), &Modal::closeRequested, page, [model] { model->cancelDelete(); });

    return {page, [=](const SettingsModel::State& s) {
                rows->setRows(s.portals);
                table->setVisible(!s.portals.isEmpty());
                none->setVisible(s.portals.isEmpty());
                showing->setVisible(!s.portals.isEmpty());
                showing->setText(QStringLiteral("Showing 1-%1 from %1 data   1").arg(s.portals.size()));
                create->setEnabled(!s.savingPortal);

                const PortalForm& f = s.portalForm;
                const bool creating = f.editingId.isEmpty();
                modal->setTitle(f.title);
                choose->setVisible(creating);
                QList<choices::Entry> sessions, terms;
                for (const SessionRecord& r : s.sessions)
                    sessions.append({r.session, r.id});
                for (const TermRecord& r : model->termsForChosenSession())
                    terms.append({termLabel(r.term), r.id});
                choices::setEntries(session, QStringLiteral("Select session"), sessions);
                choices::select(session, f.sessionId);
                choices::setEntries(term, QStringLiteral("Select term"), terms);
                choices::select(term, f.termId);
                const QHash<QString, QString> texts{{QStringLiteral("caOpen"), f.caOpen},
                                                    {QStringLiteral("caClose"), f.caClose},
                                                    {QStringLiteral("examOpen"), f.examOpen},
                                                    {QStringLiteral("examClose"), f.examClose}};
                for (auto it = pickers.cbegin(); it != pickers.cend(); ++it) {
                    kit::setTextIfChanged(it.value(), texts.value(it.key()));
                    pickerFields.value(it.key())->setProblem(s.portalProblems.value(it.key()));
                }
                if (!s.savingPortal)
                    save->setText(creating ? QStringLiteral("Create") : QStringLiteral("Save dates"));
                save->setBusy(s.savingPortal, QStringLiteral("Saving\u2026"));
                modal->setOpen(s.portalDialogOpen);
                question->showQuestionWhile(
                    s.deleting.asking(), QStringLiteral("Delete exam settings"),
                    s.deleting.candidate ? settings::deleteQuestion(*s.deleting.candidate) : QString(),
                    QStringLiteral("Delete"));
            }};
}

} // namespace zentrova::settings_pages
