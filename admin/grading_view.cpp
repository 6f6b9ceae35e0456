// The Grading & Ranking page: the general school settings and the grading scale editor.
#include "admin/settings_pages.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace zentrova::settings_pages {

namespace {

using settings::BandRow;
using settings::GeneralSettings;

struct BandEdits {
    QLineEdit* grade;
    QLineEdit* minScore;
    QLineEdit* remark;
    QPushButton* remove;
};

} // namespace

Page grading(SettingsModel* model, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* general = new Card(QStringLiteral("School Settings"), page);
    auto* intro = new QLabel(QStringLiteral("Manage your school configuration and branches"), general);
    general->addWidget(intro);
    auto* section = new QComboBox(general);
    section->setObjectName(QStringLiteral("settingsSection"));
    choices::setEntries(section, QString(),
                        {{QStringLiteral("General Settings"), QStringLiteral("general")}});
    general->addWidget(section);
    general->addWidget(caption(QStringLiteral("General Settings"), general));
    general->addWidget(
        new QLabel(QStringLiteral("Configure school-wide settings and preferences here."), general));
    auto* edit = new QPushButton(general);
    edit->setObjectName(QStringLiteral("generalEdit"));
    general->body()->addWidget(edit, 0, Qt::AlignLeft);
    auto get = [model] {
        return model->state().general;
    };
    auto set = [model](const GeneralSettings& g) {
        model->setGeneral(g);
    };
    auto* noOfCa = new QLineEdit(general);
    noOfCa->setObjectName(QStringLiteral("generalNoOfCa"));
    kit::bindText(noOfCa, &GeneralSettings::noOfCa, get, set);
    auto* hasBranches = new QCheckBox(QStringLiteral("Has Branches"), general);
    hasBranches->setObjectName(QStringLiteral("generalHasBranches"));
    QObject::connect(hasBranches, &QCheckBox::clicked, hasBranches, [model](bool on) {
        GeneralSettings g = model->state().general;
        g.hasBranches = on;
        model->setGeneral(g);
    });
    auto* branches = new QLineEdit(general);
    branches->setObjectName(QStringLiteral("generalBranches"));
    kit::bindText(branches, &GeneralSettings::numberOfBranches, get, set);
    auto* ranking = new QComboBox(general);
    ranking->setObjectName(QStringLiteral("generalRanking"));
    choices::setEntries(ranking, QString(),
                        {{QStringLiteral("Position"), QStringLiteral("Position")},
                         {QStringLiteral("Average"), QStringLiteral("Average")}});
    kit::bindChoice(ranking, &GeneralSettings::rankingMethod, get, set);
    auto* grid = new QGridLayout;
    grid->addWidget(new FormField(QStringLiteral("Number of CA *"), noOfCa, general), 0, 0);
    grid->addWidget(hasBranches, 0, 1);
    grid->addWidget(new FormField(QStringLiteral("Number of Branches *"), branches, general), 1, 0);
    grid->addWidget(new FormField(QStringLiteral("Ranking Method"), ranking, general), 1, 1);
    general->body()->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), general);
    cancel->setObjectName(QStringLiteral("generalCancel"));
    auto* save = new BusyButton(QStringLiteral("Save Settings"), general);
    save->setObjectName(QStringLiteral("generalSave"));
    Theme::setStyleProperty(save, "primary", true);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    general->body()->addLayout(buttons);
    column->addWidget(general);
    QObject::connect(edit, &QPushButton::clicked, page,
                     [model] { model->editGeneral(!model->state().editingGeneral); });
    QObject::connect(cancel, &QPushButton::clicked, page, [model] { model->editGeneral(false); });
    QObject::connect(save, &QPushButton::clicked, page, [model] { model->saveGeneral(); });

    auto* scale = new Card(QStringLiteral("Grading scale"), page);
    auto* hint = new QLabel(
        QStringLiteral("The grade each total score gets on report cards. The lowest grade must start at 0."),
        scale);
    hint->setWordWrap(true);
    scale->addWidget(hint);
    auto* bandGrid = new QGridLayout;
    bandGrid->addWidget(caption(QStringLiteral("Grade"), scale), 0, 0);
    bandGrid->addWidget(caption(QStringLiteral("From score"), scale), 0, 1);
    bandGrid->addWidget(caption(QStringLiteral("Remark"), scale), 0, 2);
    bandGrid->setColumnStretch(2, 1);
    scale->body()->addLayout(bandGrid);
    auto* addRow = new QPushButton(QStringLiteral(" Add grade"), scale);
    addRow->setObjectName(QStringLiteral("bandAdd"));
    addRow->setIcon(Theme::icon(QStringLiteral("plus")));
    auto* scaleButtons = new QHBoxLayout;
    auto* standard = new BusyButton(QStringLiteral("Use standard scale"), scale);
    standard->setObjectName(QStringLiteral("bandStandard"));
    auto* saveScale = new BusyButton(QStringLiteral("Save grading scale"), scale);
    saveScale->setObjectName(QStringLiteral("bandSave"));
    Theme::setStyleProperty(saveScale, "primary", true);
    scaleButtons->addWidget(addRow);
    scaleButtons->addStretch(1);
    scaleButtons->addWidget(standard);
    scaleButtons->addWidget(saveScale);
    scale->body()->addLayout(scaleButtons);
    column->addWidget(scale);
    column->addStretch(1);
    QObject::connect(addRow, &QPushButton::clicked, page, [model] { model->addBandRow(); });
    QObject::connect(standard, &QPushButton::clicked, page, [model] { model->useStandardScale(); });
    QObject::connect(saveScale, &QPushButton::clicked, page, [model] { model->saveGrading(); });

    auto rows = std::make_shared<QList<BandEdits>>();
    return {page, [=](const SettingsModel::State& s) {
                const GeneralSettings& g = s.general;
                edit->setText(s.editingGeneral ? QStringLiteral("Cancel Edit")
                                               : QStringLiteral("Edit Settings"));
                for (QWidget* w : std::initializer_list<QWidget*>{noOfCa, hasBranches, branches, ranking})
                    w->setEnabled(s.editingGeneral);
                cancel->setVisible(s.editingGeneral);
                save->setVisible(s.editingGeneral);
                kit::setTextIfChanged(noOfCa, g.noOfCa);
                hasBranches->setChecked(g.hasBranches);
                kit::setTextIfChanged(branches, g.numberOfBranches);
                choices::select(ranking, g.rankingMethod);
                save->setBusy(s.savingGeneral, QStringLiteral("Saving..."));

                while (rows->size() > s.bands.size()) {
                    const BandEdits gone = rows->takeLast();
                    for (QWidget* w :
                         std::initializer_list<QWidget*>{gone.grade, gone.minScore, gone.remark, gone.remove})
                        w->deleteLater();
                }
                while (rows->size() < s.bands.size()) {
                    const int i = int(rows->size());
                    BandEdits e{new QLineEdit(scale), new QLineEdit(scale), new QLineEdit(scale),
                                new QPushButton(scale)};
                    e.grade->setMaxLength(3);
                    e.remark->setMaxLength(40);
                    e.grade->setObjectName(QStringLiteral("bandGrade-%1").arg(i));
                    e.minScore->setObjectName(QStringLiteral("bandMin-%1").arg(i));
                    e.remark->setObjectName(QStringLiteral("bandRemark-%1").arg(i));
                    e.remove->setIcon(Theme::icon(QStringLiteral("trash-2")));
                    e.remove->setToolTip(QStringLiteral("Remove grade"));
                    e.remove->setAccessibleName(QStringLiteral("Remove grade"));
                    auto push = [model, e, i] {
                        model->setBandRow(i, BandRow{e.grade->text(), e.minScore->text(), e.remark->text()});
                    };
                    for (QLineEdit* line : {e.grade, e.minScore, e.remark})
                        QObject::connect(line, &QLineEdit::textEdited, line, push);
                    QObject::connect(e.remove, &QPushButton::clicked, e.remove,
                                     [model, i] { model->removeBandRow(i); });
                    bandGrid->addWidget(e.grade, i + 1, 0);
                    bandGrid->addWidget(e.minScore, i + 1, 1);
                    bandGrid->addWidget(e.remark, i + 1, 2);
                    bandGrid->addWidget(e.remove, i + 1, 3);
                    rows->append(e);
                }
                for (qsizetype i = 0; i < s.bands.size(); ++i) {
                    const BandEdits& e = rows->at(i);
                    kit::setTextIfChanged(e.grade, s.bands.at(i).grade);
                    kit::setTextIfChanged(e.minScore, s.bands.at(i).minScore);
                    kit::setTextIfChanged(e.remark, s.bands.at(i).remark);
                    e.remove->setEnabled(s.bands.size() > settings::kMinBandRows && !s.savingGrading);
                }
                addRow->setEnabled(s.bands.size() < settings::kMaxBandRows);
                saveScale->setBusy(s.savingGrading, QStringLiteral("Saving..."));
                standard->setEnabled(!s.savingGrading);
                saveScale->setEnabled(!s.savingGrading);
            }};
}

} // namespace zentrova::settings_pages
