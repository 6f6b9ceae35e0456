#include "assessment/score_card.h"

#include "assessment/grade_badge.h"
#include "shell/theme.h"
#include "shell/widgets/icon_spin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// Plain text format keeps a name that contains something like "<b>" literal; by default a QLabel
// would guess and could render it as rich text.
QLabel* plain(const QString& styleClass, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    if (!styleClass.isEmpty())
        Theme::setStyleClass(l, styleClass);
    return l;
}

// There is no default case, so a compiler can warn when a new field has no name. The empty string
// covers values outside the enumerators.
QString lineName(scoresheet::Field field) {
    switch (field) {
    case scoresheet::Field::Ca1:
        return QStringLiteral("CA 1");
    case scoresheet::Field::Ca2:
        return QStringLiteral("CA 2");
    case scoresheet::Field::Ca3:
        return QStringLiteral("CA 3");
    case scoresheet::Field::Exam:
        return QStringLiteral("Exam");
    }
    return {};
}

} // namespace

ScoreCard::ScoreCard(QWidget* parent)
    : Card(parent)
    , m_name(plain(QString(), this))
    , m_reg(plain(QStringLiteral("caption"), this))
    , m_badge(new GradeBadge(this))
    , m_total(plain(QString(), this))
    , m_remark(plain(QStringLiteral("caption"), this))
    , m_edit(new QPushButton(this)) {
    setProperty("scoreCard", true);
    QFont strong = Theme::font(TextRole::CardTitle);
    strong.setWeight(QFont::DemiBold);
    m_name->setFont(strong);
    m_name->setObjectName(QStringLiteral("scoreCardName"));
    m_total->setObjectName(QStringLiteral("scoreCardTotal"));
    m_remark->setObjectName(QStringLiteral("scoreCardRemark"));
    m_remark->setWordWrap(true);

    Theme::setStyleClass(m_edit, QStringLiteral("icon"));
    m_edit->setObjectName(QStringLiteral("scoreCardEdit"));
    m_edit->setToolTip(QStringLiteral("Update Student Score"));
    m_edit->setCursor(Qt::PointingHandCursor);
    new IconSpin(m_edit, QStringLiteral("pencil"), metrics::iconSmall,
                 [](const ThemeTokens& t) { return t.accent; });
    // The id is read at the time of the click, so the signal names the student of the latest
    // setRow() call. Before the first call it is empty.
    connect(m_edit, &QPushButton::clicked, this, [this] { emit editRequested(m_studentId); });

    auto* head = new QHBoxLayout;
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(m_name);
    who->addWidget(m_reg);
    head->addLayout(who, 1);
    head->addWidget(m_badge, 0, Qt::AlignTop);
    body()->addLayout(head);

    auto* panel = new QFrame(this);
    panel->setProperty("scorePanel", true);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(metrics::space3, metrics::space2, metrics::space3, metrics::space2);
    grid->setVerticalSpacing(4);
    // Rows 0 to 3 take the score lines and row 4 the total. Lines that a sheet does not use stay
    // in the grid and are hidden by setRow().
    for (int i = 0; i < 4; ++i) {
        auto* name = plain(QStringLiteral("label"), panel);
        auto* value = plain(QString(), panel);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, i, 0);
        grid->addWidget(value, i, 1);
        m_lineNames.append(name);
        m_lineValues.append(value);
    }
    auto* totalName = plain(QStringLiteral("label"), panel);
    totalName->setText(QStringLiteral("Total"));
    QFont bold = Theme::font(TextRole::Body);
    bold.setWeight(QFont::Bold);
    m_total->setFont(bold);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(totalName, 4, 0);
    // The total label was created as a child of the card; adding it to this grid moves it under
    // the panel.
    grid->addWidget(m_total, 4, 1);
    body()->addWidget(panel);

    auto* foot = new QHBoxLayout;
    foot->addWidget(m_remark, 1);
    foot->addWidget(m_edit, 0, Qt::AlignRight);
    body()->addLayout(foot);
}

void ScoreCard::setRow(const scoresheet::Row& row, int noOfCa, const grading::Scale& scale) {
    m_studentId = row.studentId;
    m_name->setText(row.name);
    m_reg->setText(row.regNumber);
    const double total = scoresheet::total(row, noOfCa);
    // The grade is taken from the total as calculated, not from the one-decimal text shown below.
    const grading::Grade grade = scale.grade(total);
    m_badge->setGrade(grade.displayGrade, grade.tone);
    const QList<scoresheet::Field> fields = scoresheet::fieldsFor(noOfCa);
    for (qsizetype i = 0; i < m_lineNames.size(); ++i) {
        const bool used = i < fields.size();
        m_lineNames[i]->setVisible(used);
        m_lineValues[i]->setVisible(used);
        if (!used)
            continue;
        m_lineNames[i]->setText(lineName(fields[i]));
        m_lineValues[i]->setText(scoresheet::oneDecimal(row.score(fields[i])));
    }
    m_total->setText(scoresheet::oneDecimal(total) + QStringLiteral(" / 100"));
    // Both values go in with one arg() call, which replaces in a single pass, so a "%2" inside the
    // remark would stay as it is.
    m_remark->setText(QStringLiteral("Remark: %1 (%2)").arg(grade.remark, grade.waec));
    m_edit->setAccessibleName(QStringLiteral("Update Student Score ") + row.name);
}

QStringList ScoreCard::lines() const {
    QStringList out;
    for (qsizetype i = 0; i < m_lineNames.size(); ++i) {
        // isHidden() gives the label's own state as set by setRow(). isVisible() would also be
        // false while the card itself is not on screen.
        if (!m_lineNames[i]->isHidden())
            out.append(m_lineNames[i]->text() + QLatin1Char(' ') + m_lineValues[i]->text());
    }
    return out;
}

} // namespace zentrova
