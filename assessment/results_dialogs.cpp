#include "assessment/results_dialogs.h"

#include "shell/kit/choices.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/modal.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The selectors match the generateTone property that buildGenerate() sets on the two message
// labels; its name and values must stay equal in both places.
const StyleRules kStyle(QStringLiteral("QLabel[generateTone=\"bad\"] { color: @bad@; }"
                                       "QLabel[generateTone=\"good\"] { color: @good@; }"));

} // namespace

ResultsDialogs::ResultsDialogs(ResultsModel* model, QWidget* anchor)
    : QObject(anchor)
    , m_model(model) {
    buildGenerate(anchor);
    buildPicker(anchor);
}

void ResultsDialogs::buildGenerate(QWidget* anchor) {
    m_generate = new Modal(anchor, QStringLiteral("Generate Result"));
    m_generate->setObjectName(QStringLiteral("generateDialog"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    auto* intro = new QLabel(results::generateIntro(), body);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_session = new QComboBox;
    m_session->setObjectName(QStringLiteral("generateSession"));
    m_term = new QComboBox;
    m_term->setObjectName(QStringLiteral("generateTerm"));
    m_class = new QComboBox;
    m_class->setObjectName(QStringLiteral("generateClass"));
    layout->addWidget(new FormField(QStringLiteral("Session"), m_session, body));
    layout->addWidget(new FormField(QStringLiteral("Term"), m_term, body));
    layout->addWidget(new FormField(QStringLiteral("Class"), m_class, body));
    m_error = new QLabel(body);
    m_error->setObjectName(QStringLiteral("generateError"));
    m_error->setWordWrap(true);
    Theme::setStyleProperty(m_error, "generateTone", QStringLiteral("bad"));
    m_success = new QLabel(body);
    m_success->setObjectName(QStringLiteral("generateSuccess"));
    m_success->setWordWrap(true);
    Theme::setStyleProperty(m_success, "generateTone", QStringLiteral("good"));
    m_coverage = new QLabel(body);
    m_coverage->setObjectName(QStringLiteral("generateCoverage"));
    m_coverage->setTextFormat(Qt::PlainText);
    m_coverage->setWordWrap(true);
    layout->addWidget(m_coverage);
    layout->addWidget(m_error);
    layout->addWidget(m_success);
    m_generate->setBody(body);
    QPushButton* close = m_generate->addButton(QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, m_model, &ResultsModel::closeGenerate);
    m_submit = kit::addSubmitButton(m_generate, QStringLiteral("Generate"), QStringLiteral("generateSubmit"));
    connect(m_submit, &QPushButton::clicked, m_model, [this] { m_model->generate(); });
    connect(m_generate, &Modal::closeRequested, m_model, &ResultsModel::closeGenerate);
    connect(m_session, &QComboBox::activated, m_model,
            [this](int i) { m_model->setGenerateSession(m_session->itemData(i).toString()); });
    connect(m_term, &QComboBox::activated, m_model,
            [this](int i) { m_model->setGenerateTerm(m_term->itemData(i).toString()); });
    connect(m_class, &QComboBox::activated, m_model,
            [this](int i) { m_model->setGenerateClass(m_class->itemData(i).toString()); });
}

void ResultsDialogs::buildPicker(QWidget* anchor) {
    m_picker = new Modal(anchor, QStringLiteral("Class report cards"));
    m_picker->setObjectName(QStringLiteral("reportCardPicker"));
    QVBoxLayout* layout = nullptr;
    QWidget* body = kit::formBody(&layout);
    auto* intro = new QLabel(results::pickerText(), body);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_setList = new QVBoxLayout;
    layout->addLayout(m_setList);
    m_picker->setBody(body);
    connect(m_picker, &Modal::closeRequested, m_model, &ResultsModel::closePicker);
}

void ResultsDialogs::render() {
    const ResultsModel::State& s = m_model->state();
    const ResultsModel::Generate& g = s.generate;
    QList<choices::Entry> sessions;
    for (const SessionRecord& r : g.sessions)
        sessions.append({r.session, r.id});
    choices::setEntries(m_session, QStringLiteral("Select session"), sessions);
    choices::select(m_session, g.session);
    QList<choices::Entry> terms;
    for (const QJsonObject& t : m_model->offeredTerms())
        terms.append({t.value(QLatin1String("term")).toString(), t.value(QLatin1String("_id")).toString()});
    choices::setEntries(m_term, QStringLiteral("Select term"), terms);
    choices::select(m_term, g.term);
    QList<choices::Entry> classes;
    for (const ClassArm& c : g.classes)
        classes.append({(c.code + QLatin1Char(' ') + c.subclass).trimmed(), c.id});
    choices::setEntries(m_class, QStringLiteral("Select class"), classes);
    choices::select(m_class, g.classId);
    m_coverage->setText(g.coverage.join(QLatin1Char('\n')));
    m_coverage->setVisible(!g.coverage.isEmpty());
    m_error->setText(g.error);
    m_error->setVisible(!g.error.isEmpty());
    m_success->setText(g.success);
    m_success->setVisible(!g.success.isEmpty());
    m_submit->setBusy(g.generating, QStringLiteral("Generating\u2026"));
    m_generate->setOpen(g.open);

    const QList<results::CardSet> sets = m_model->sets();
    QStringList keys;
    for (const results::CardSet& set : sets)
        keys.append(set.key + QLatin1Char('#') + QString::number(set.records.size()));
    if (keys != m_shownKeys) {
        m_shownKeys = keys;
        qDeleteAll(m_setButtons);
        m_setButtons.clear();
        for (const results::CardSet& set : sets) {
            auto* b = new QPushButton(results::setButtonClass(set) + QLatin1Char('\n') +
                                      results::setButtonPeriod(set) + QLatin1Char('\n') +
                                      results::setButtonCount(set));
            b->setObjectName(QStringLiteral("reportCardSet"));
            b->setAccessibleName(results::setButtonClass(set) + QLatin1Char(' ') +
                                 results::setButtonPeriod(set) + QLatin1Char(' ') +
                                 results::setButtonCount(set));
            b->setCursor(Qt::PointingHandCursor);
            const QString key = set.key;
            connect(b, &QPushButton::clicked, this, [this, key] {
                m_model->closePicker();
                emit setChosen(key);
            });
            m_setList->addWidget(b);
            m_setButtons.append(b);
        }
    }
    m_picker->setOpen(s.pickerOpen);
}

} // namespace zentrova
