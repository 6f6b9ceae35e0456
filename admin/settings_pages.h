#pragma once

#include "admin/settings_model.h"

#include <functional>

class QWidget;

namespace zentrova {

class UpdaterStore;

// The pages of the Settings screen. Each is built into `parent` and painted from the model's state by
// its `render`; the screen calls it after every change while the page exists.
namespace settings_pages {

struct Page {
    QWidget* widget = nullptr;
    std::function<void(const SettingsModel::State&)> render;
};

Page profile(SettingsModel* model, QWidget* parent);
Page schoolInfo(SettingsModel* model, QWidget* parent);
Page bankDetails(SettingsModel* model, QWidget* anchor, QWidget* parent);
Page examSettings(SettingsModel* model, QWidget* anchor, QWidget* parent);
Page grading(SettingsModel* model, QWidget* parent);
Page updates(UpdaterStore* updater, QWidget* parent);

// A caption over a value or a group, in the label style.
QWidget* caption(const QString& text, QWidget* parent = nullptr);

} // namespace settings_pages

} // namespace zentrova
