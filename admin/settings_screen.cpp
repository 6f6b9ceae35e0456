#include "admin/settings_screen.h"

#include "admin/settings_model.h"
#include "admin/settings_pages.h"
#include "core/updater_store.h"
#include "shell/kit/page_stack.h"
#include "shell/kit/screen_frame.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/banner.h"
#include "shell/workspace/screen_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova {

namespace {

// The App Updates tab while a release waits: its dot and border pulse amber.
const StyleRules kStyle(QStringLiteral("QPushButton[attention=\"true\"] { border-color: @waiting@; }"
                                       "QPushButton[attention=\"true\"]:!checked { color: @waiting@; }"));
constexpr int kPulseMs = 700;

} // namespace

SettingsScreen::SettingsScreen(AppServices& services, UpdaterStore* updater, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_updater(updater)
    , m_model(new SettingsModel(services, this))
    , m_frame(new kit::ScreenFrame(QStringLiteral("settings"), QStringLiteral("Settings"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    m_frame->setSubtitle(QStringLiteral("Your profile and the school's configuration"));

    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space2);
    for (settings::Tab tab : m_model->state().tabs) {
        QPushButton* b = kit::viewButton(bar, QStringLiteral("settingsTab-") + settings::tabId(tab));
        connect(b, &QPushButton::clicked, this, [this, tab] { m_model->chooseTab(tab); });
        row->addWidget(b);
        m_tabButtons.insert(tab, b);
    }
    row->addStretch(1);
    m_frame->addBar(bar);
    m_flash = new Banner(Tone::Good, QStringLiteral("circle-check"));
    m_flash->setObjectName(QStringLiteral("settingsFlash"));
    m_flash->hide();
    m_frame->addBar(m_flash);

    m_stack = new PageStack;
    m_frame->setContent(m_stack);
    m_frame->showState(kit::ScreenFrame::Shown::Content);
    m_pulse.setInterval(kPulseMs);
    connect(&m_pulse, &QTimer::timeout, this, [this] {
        if (QPushButton* updates = m_tabButtons.value(settings::Tab::Updates)) {
            m_pulseOn = !m_pulseOn;
            Theme::setStyleProperty(updates, "attention", m_pulseOn);
        }
    });
    connect(m_model, &SettingsModel::changed, this, &SettingsScreen::render);
    if (m_updater)
        connect(m_updater, &UpdaterStore::changed, this, &SettingsScreen::render);
    render();
    m_model->load();
}

QWidget* SettingsScreen::buildPage(settings::Tab tab) {
    settings_pages::Page page;
    switch (tab) {
    case settings::Tab::Profile:
        page = settings_pages::profile(m_model, m_stack);
        break;
    case settings::Tab::SchoolInfo:
        page = settings_pages::schoolInfo(m_model, m_stack);
        break;
    case settings::Tab::ExamSettings:
        page = settings_pages::examSettings(m_model, this, m_stack);
        break;
    case settings::Tab::SchoolSettings:
        page = settings_pages::grading(m_model, m_stack);
        break;
    case settings::Tab::BankDetails:
        page = settings_pages::bankDetails(m_model, this, m_stack);
        break;
    case settings::Tab::Updates:
        page = settings_pages::updates(m_updater, m_stack);
        break;
    }
    page.widget->setObjectName(QStringLiteral("settingsPage-") + settings::tabId(tab));
    m_stack->addWidget(page.widget);
    m_pages.insert(tab, page.widget);
    auto render = page.render;
    SettingsModel* model = m_model;
    m_renders.append([render, model] { render(model->state()); });
    return page.widget;
}

void SettingsScreen::render() {
    const SettingsModel::State& s = m_model->state();
    const bool updateWaiting = m_updater && m_updater->state().status == UpdaterStore::Status::Available;
    for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it) {
        // "&" would mark a shortcut letter on a button.
        QString label = settings::tabLabel(it.key()).replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (it.key() == settings::Tab::Updates && updateWaiting)
            label += QStringLiteral("  \u25CF"); // the amber dot: an update is ready to download
        kit::showViewButton(it.value(), label, it.key() == s.tab);
    }
    if (updateWaiting && !m_pulse.isActive()) {
        m_pulse.start();
    } else if (!updateWaiting && m_pulse.isActive()) {
        m_pulse.stop();
        m_pulseOn = false;
        if (QPushButton* updates = m_tabButtons.value(settings::Tab::Updates))
            Theme::setStyleProperty(updates, "attention", false);
    }
    m_flash->setVisible(!s.flash.text.isEmpty());
    m_flash->setText(s.flash.text);
    m_flash->setTone(s.flash.good ? Tone::Good : Tone::Bad,
                     s.flash.good ? QStringLiteral("circle-check") : QStringLiteral("circle-alert"));
    QWidget* current = m_pages.value(s.tab);
    if (!current)
        current = buildPage(s.tab);
    m_stack->setCurrentWidget(current);
    for (const auto& paint : m_renders)
        paint();
}

} // namespace zentrova
