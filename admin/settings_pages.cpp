// The Profile, School Info and Bank Details pages of the Settings screen.
#include "admin/settings_pages.h"

#include "core/banks.h"
#include "core/nigeria_places.h"
#include "shell/kit/choices.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/screen_parts.h"
#include "shell/theme.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/card.h"
#include "shell/widgets/icon_label.h"
#include "shell/widgets/modal.h"
#include "shell/widgets/status_chip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::settings_pages {

namespace {

using settings::BankForm;
using settings::PasswordForm;
using settings::SchoolForm;

QLabel* text(const QString& value, TextRole role, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(Theme::font(role));
    label->setWordWrap(true);
    return label;
}

QLineEdit* readOnly(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

// A picture file, chosen without blocking the event loop.
void choosePicture(QWidget* from, const QString& title, std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(from->window(), title, QString(),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.gif)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QObject::connect(dialog, &QFileDialog::fileSelected, from, std::move(chosen));
    dialog->open();
}

// The password field with its show/hide button.
QWidget* secret(QLineEdit** edit, const char* name, const QString& hint, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    *edit = new QLineEdit(box);
    (*edit)->setObjectName(QString::fromLatin1(name));
    (*edit)->setPlaceholderText(hint);
    (*edit)->setEchoMode(QLineEdit::Password);
    auto* show = new QPushButton(QStringLiteral("Show"), box);
    show->setObjectName(QString::fromLatin1(name) + QStringLiteral("Show"));
    show->setCheckable(true);
    QLineEdit* field = *edit;
    QObject::connect(show, &QPushButton::toggled, box, [field, show](bool on) {
        field->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        show->setText(on ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    row->addWidget(*edit, 1);
    row->addWidget(show);
    return box;
}

QList<choices::Entry> entriesOf(const QStringList& names) {
    QList<choices::Entry> entries;
    for (const QString& n : names)
        entries.append({n, n});
    return entries;
}

} // namespace

QWidget* caption(const QString& value, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setFont(Theme::font(TextRole::Label));
    return label;
}

Page profile(SettingsModel* model, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* card = new Card(page);
    auto* top = new QHBoxLayout;
    auto* avatar = new IconLabel(
        QStringLiteral("user"), 56, [](const ThemeTokens& t) { return t.textMuted; }, card);
    avatar->setObjectName(QStringLiteral("settingsAvatar"));
    auto* camera = new QPushButton(card);
    camera->setObjectName(QStringLiteral("settingsChangeAvatar"));
    camera->setIcon(Theme::icon(QStringLiteral("camera")));
    camera->setToolTip(QStringLiteral("Change Avatar"));
    camera->setAccessibleName(QStringLiteral("Change Avatar"));
    auto* who = new QVBoxLayout;
    QLabel* name = text({}, TextRole::CardTitle, card);
    name->setObjectName(QStringLiteral("settingsProfileName"));
    auto* role = new StatusChip({}, Tone::Info, card);
    QLabel* contact = text({}, TextRole::Body, card);
    contact->setObjectName(QStringLiteral("settingsProfileContact"));
    who->addWidget(name);
    who->addWidget(role, 0, Qt::AlignLeft);
    who->addWidget(contact);
    who->addWidget(text(QStringLiteral("Click the camera icon to update your profile picture"),
                        TextRole::Caption, card));
    top->addWidget(avatar, 0, Qt::AlignTop);
    top->addWidget(camera, 0, Qt::AlignBottom);
    top->addLayout(who, 1);
    card->body()->addLayout(top);
    column->addWidget(card);
    QObject::connect(camera, &QPushButton::clicked, page, [model, camera] {
        choosePicture(camera, QStringLiteral("Choose a profile picture"),
                      [model](const QString& path) { model->changeAvatar(path); });
    });

    auto* basic = new Card(QStringLiteral("Basic Information"), page);
    auto* grid = new QGridLayout;
    const char* names[] = {"profileFirstName", "profileSurname", "profileOtherName",
                           "profileEmail",     "profilePhone",   "profileGender"};
    const QStringList labels{QStringLiteral("First Name"),   QStringLiteral("Last Name"),
                             QStringLiteral("Other Name"),   QStringLiteral("Email Address"),
                             QStringLiteral("Phone Number"), QStringLiteral("Gender")};
    QList<QLineEdit*> fields;
    for (int i = 0; i < 6; ++i) {
        fields.append(readOnly(names[i], basic));
        grid->addWidget(new FormField(labels.at(i), fields.last(), basic), i / 2, i % 2);
    }
    basic->body()->addLayout(grid);
    basic->addWidget(text(
        QStringLiteral("This information is read-only and can only be updated by the system administrator."),
        TextRole::Caption, basic));
    column->addWidget(basic);

    auto* password = new Card(QStringLiteral("Update Password"), page);
    QLineEdit *current = nullptr, *next = nullptr, *confirm = nullptr;
    password->addWidget(new FormField(
        QStringLiteral("Current Password"),
        secret(&current, "passwordCurrent", QStringLiteral("Enter current password"), password), password));
    password->addWidget(new FormField(
        QStringLiteral("New Password"),
        secret(&next, "passwordNew", QStringLiteral("Enter new password (min. 6 chars)"), password),
        password));
    password->addWidget(new FormField(
        QStringLiteral("Confirm New Password"),
        secret(&confirm, "passwordConfirm", QStringLiteral("Repeat new password"), password), password));
    auto* update = new BusyButton(QStringLiteral("Update Password"), password);
    update->setObjectName(QStringLiteral("passwordUpdate"));
    Theme::setStyleProperty(update, "primary", true);
    password->body()->addWidget(update, 0, Qt::AlignLeft);
    column->addWidget(password);
    column->addStretch(1);
    auto get = [model] {
        return model->state().password;
    };
    auto set = [model](const PasswordForm& f) {
        model->setPassword(f);
    };
    kit::bindText(current, &PasswordForm::current, get, set);
    kit::bindText(next, &PasswordForm::next, get, set);
    kit::bindText(confirm, &PasswordForm::confirm, get, set);
    QObject::connect(update, &QPushButton::clicked, page, [model] { model->changePassword(); });
    for (QLineEdit* e : {current, next, confirm})
        QObject::connect(e, &QLineEdit::returnPressed, page, [model] { model->changePassword(); });

    return {
        page, [=](const SettingsModel::State& s) {
            const settings::Profile& p = s.profile;
            name->setText(p.name().isEmpty() ? QStringLiteral("—") : p.name());
            role->setText(p.staffType.isEmpty() ? QStringLiteral("—") : p.staffType);
            contact->setText(QStringList{p.email, p.phoneNumber}.join(QStringLiteral("  ·  ")));
            avatar->setIconName(p.image.isEmpty() ? QStringLiteral("user") : QStringLiteral("user-check"));
            camera->setEnabled(!s.uploadingAvatar);
            const QStringList values{p.firstName, p.surname, p.otherName, p.email, p.phoneNumber, p.gender};
            for (int i = 0; i < 6; ++i)
                kit::setTextIfChanged(fields.at(i), values.at(i));
            kit::setTextIfChanged(current, s.password.current);
            kit::setTextIfChanged(next, s.password.next);
            kit::setTextIfChanged(confirm, s.password.confirm);
            update->setBusy(s.savingPassword, QStringLiteral("Updating..."));
        }};
}

Page schoolInfo(SettingsModel* model, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(QStringLiteral("School Information"), page);
    auto get = [model] {
        return model->state().school;
    };
    auto set = [model](const SchoolForm& f) {
        model->setSchool(f);
    };
    auto line = [&](QString SchoolForm::*member, const char* objectName, const QString& label) {
        auto* edit = new QLineEdit(card);
        edit->setObjectName(QString::fromLatin1(objectName));
        kit::bindText(edit, member, get, set);
        card->addWidget(new FormField(label, edit, card));
        return edit;
    };
    QLineEdit* name = line(&SchoolForm::schoolName, "schoolName", QStringLiteral("School Name *"));
    auto* address = new QPlainTextEdit(card);
    address->setObjectName(QStringLiteral("schoolAddress"));
    address->setFixedHeight(64);
    address->setTabChangesFocus(true);
    QObject::connect(address, &QPlainTextEdit::textChanged, address, [model, address] {
        SchoolForm f = model->state().school;
        f.address = address->toPlainText();
        model->setSchool(f);
    });
    card->addWidget(new FormField(QStringLiteral("Address"), address, card));
    QLineEdit* phone = line(&SchoolForm::phoneNumber, "schoolPhone", QStringLiteral("Phone Number"));
    QLineEdit* email = line(&SchoolForm::email, "schoolEmail", QStringLiteral("Email"));
    QLineEdit* motto = line(&SchoolForm::motto, "schoolMotto", QStringLiteral("Motto"));
    auto* state = new QComboBox(card);
    state->setObjectName(QStringLiteral("schoolState"));
    auto* lga = new QComboBox(card);
    lga->setObjectName(QStringLiteral("schoolLga"));
    auto* places = new QGridLayout;
    places->addWidget(new FormField(QStringLiteral("State"), state, card), 0, 0);
    places->addWidget(new FormField(QStringLiteral("LGA"), lga, card), 0, 1);
    card->body()->addLayout(places);
    QObject::connect(state, &QComboBox::activated, state,
                     [model, state](int i) { model->chooseState(state->itemData(i).toString()); });
    kit::bindChoice(lga, &SchoolForm::lga, get, set);

    // The logo: saved by its own button, never by the form's submit.
    auto* logoRow = new QHBoxLayout;
    auto* logo = new IconLabel(
        QStringLiteral("building"), 48, [](const ThemeTokens& t) { return t.textMuted; }, card);
    logo->setObjectName(QStringLiteral("schoolLogo"));
    QLabel* logoCaption = text(QStringLiteral("Current Logo"), TextRole::Caption, card);
    auto* logoText = new QVBoxLayout;
    logoText->addWidget(text(QStringLiteral("Upload new logo"), TextRole::Label, card));
    logoText->addWidget(text(QStringLiteral("JPG, JPEG, PNG, GIF accepted"), TextRole::Caption, card));
    QLabel* chosen = text({}, TextRole::Caption, card);
    chosen->setObjectName(QStringLiteral("schoolLogoChosen"));
    logoText->addWidget(chosen);
    auto* browse = new QPushButton(QStringLiteral("Browse"), card);
    browse->setObjectName(QStringLiteral("schoolLogoBrowse"));
    auto* saveLogo = new BusyButton(QStringLiteral("Save Logo"), card);
    saveLogo->setObjectName(QStringLiteral("schoolLogoSave"));
    logoRow->addWidget(logo);
    logoRow->addWidget(logoCaption);
    logoRow->addLayout(logoText, 1);
    logoRow->addWidget(browse);
    logoRow->addWidget(saveLogo);
    card->addWidget(caption(QStringLiteral("School Logo"), card));
    card->body()->addLayout(logoRow);
    QObject::connect(browse, &QPushButton::clicked, page, [model, browse] {
        choosePicture(browse, QStringLiteral("Choose the school's logo"),
                      [model](const QString& path) { model->chooseLogo(path); });
    });
    QObject::connect(saveLogo, &QPushButton::clicked, page, [model] { model->saveLogo(); });

    card->addWidget(caption(QStringLiteral("Features"), card));
    auto* features = new QGridLayout;
    QList<QCheckBox*> boxes;
    for (const QString& key : settings::featureKeys()) {
        auto* box = new QCheckBox(key, card);
        box->setObjectName(QStringLiteral("feature-") + key);
        QObject::connect(box, &QCheckBox::clicked, box,
                         [model, key](bool on) { model->setFeature(key, on); });
        features->addWidget(box, int(boxes.size()) / 2, int(boxes.size()) % 2);
        boxes.append(box);
    }
    card->body()->addLayout(features);
    auto* submit = new BusyButton(QStringLiteral("Update School Information"), card);
    submit->setObjectName(QStringLiteral("schoolSave"));
    Theme::setStyleProperty(submit, "primary", true);
    card->body()->addWidget(submit, 0, Qt::AlignLeft);
    QObject::connect(submit, &QPushButton::clicked, page, [model] { model->saveSchool(); });
    column->addWidget(card);
    column->addStretch(1);

    return {page, [=](const SettingsModel::State& s) {
                const SchoolForm& f = s.school;
                kit::setTextIfChanged(name, f.schoolName);
                if (address->toPlainText() != f.address)
                    address->setPlainText(f.address);
                kit::setTextIfChanged(phone, f.phoneNumber);
                kit::setTextIfChanged(email, f.email);
                kit::setTextIfChanged(motto, f.motto);
                choices::setEntries(state, QStringLiteral("Select State"), entriesOf(places::stateNames()));
                const places::State* chosenState = places::findState(f.state);
                choices::select(state, chosenState ? chosenState->name : QString());
                choices::setEntries(lga, QStringLiteral("Select LGA"), entriesOf(places::areasOf(f.state)));
                choices::select(lga, f.lga);
                logo->setIconName(f.logo.isEmpty() ? QStringLiteral("building") : QStringLiteral("image"));
                logoCaption->setText(f.logo.isEmpty() ? QStringLiteral("Current Logo")
                                                      : QStringLiteral("Current"));
                chosen->setText(s.logoFile.isEmpty() ? QString() : QFileInfo(s.logoFile).fileName());
                saveLogo->setVisible(!s.logoFile.isEmpty());
                saveLogo->setBusy(s.uploadingLogo, QStringLiteral("Uploading..."));
                for (QCheckBox* box : boxes)
                    box->setChecked(f.features.contains(box->text()));
                submit->setBusy(s.savingSchool, QStringLiteral("Saving Changes..."));
            }};
}

Page bankDetails(SettingsModel* model, QWidget* anchor, QWidget* parent) {
    auto* page = new QWidget(parent);
    QVBoxLayout* column = kit::pageColumn(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new Card(QStringLiteral("Bank Details"), page);
    head->addWidget(
        text(QStringLiteral("Manage your bank account information for payment settlements and automatic "
                            "fund transfers."),
             TextRole::Body, head));
    QPushButton* add = kit::actionButton(QStringLiteral("Add Bank Details"), QStringLiteral("plus"),
                                         QStringLiteral("bankAdd"), true);
    head->body()->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(head);
    QLabel* none =
        text(QStringLiteral("No bank accounts registered. Click \"+ Add Bank Details\" to configure "
                            "settlement accounts."),
             TextRole::Body, page);
    none->setObjectName(QStringLiteral("bankNone"));
    column->addWidget(none);
    auto* cards = new QWidget(page);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(cards);
    column->addStretch(1);

    auto* modal = new Modal(anchor, QStringLiteral("Add Settlement Bank Details"));
    QVBoxLayout* body = nullptr;
    QWidget* form = kit::formBody(&body);
    auto get = [model] {
        return model->state().bankForm;
    };
    auto set = [model](const BankForm& f) {
        model->setBankForm(f);
    };
    auto* bank = new QComboBox(form);
    bank->setObjectName(QStringLiteral("bankName"));
    QList<choices::Entry> bankEntries;
    for (const banks::Bank& b : banks::all())
        bankEntries.append({b.name, b.name});
    choices::setEntries(bank, QString(), bankEntries);
    kit::bindChoice(bank, &BankForm::bankName, get, set);
    body->addWidget(new FormField(QStringLiteral("Bank Name"), bank, form));
    auto* number = new QLineEdit(form);
    number->setObjectName(QStringLiteral("bankAccountNumber"));
    number->setMaxLength(10);
    number->setPlaceholderText(QStringLiteral("0123456789"));
    kit::bindText(number, &BankForm::accountNumber, get, set);
    body->addWidget(new FormField(QStringLiteral("Account Number (10 Digits)"), number, form));
    auto* holder = new QLineEdit(form);
    holder->setObjectName(QStringLiteral("bankAccountName"));
    holder->setPlaceholderText(QStringLiteral("GREENFIELD ACADEMY LTD"));
    kit::bindText(holder, &BankForm::accountName, get, set);
    body->addWidget(new FormField(QStringLiteral("Beneficiary Account Name"), holder, form));
    auto* automatic = new QCheckBox(QStringLiteral("Enable Automatic Daily Settlement"), form);
    automatic->setObjectName(QStringLiteral("bankAuto"));
    QObject::connect(automatic, &QCheckBox::clicked, automatic, [model](bool on) {
        BankForm f = model->state().bankForm;
        f.autoSettlement = on;
        model->setBankForm(f);
    });
    body->addWidget(automatic);
    modal->setBody(form);
    kit::addCancelButton(modal);
    BusyButton* save = kit::addSubmitButton(modal, QStringLiteral("Add Account"), QStringLiteral("bankSave"));
    kit::setTabChain({bank, number, holder, automatic});
    QObject::connect(modal, &Modal::closeRequested, page, [model] { model->openBankDialog(false); });
    QObject::connect(save, &QPushButton::clicked, page, [model] { model->addBankAccount(); });
    QObject::connect(add, &QPushButton::clicked, page, [model] { model->openBankDialog(true); });

    auto shown = std::make_shared<QList<Card*>>();
    return {page, [=](const SettingsModel::State& s) {
                none->setVisible(s.accounts.isEmpty());
                while (shown->size() > s.accounts.size())
                    delete shown->takeLast();
                while (shown->size() < s.accounts.size()) {
                    auto* c = new Card(cards);
                    c->setObjectName(QStringLiteral("bankCard"));
                    cardColumn->addWidget(c);
                    shown->append(c);
                    c->addWidget(text({}, TextRole::CardTitle, c));
                    c->addWidget(new StatusChip({}, Tone::Good, c));
                    c->addWidget(text({}, TextRole::Body, c));
                }
                for (qsizetype i = 0; i < s.accounts.size(); ++i) {
                    const settings::BankAccount& a = s.accounts.at(i);
                    const QList<QLabel*> labels =
                        shown->at(i)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
                    auto* chip = shown->at(i)->findChild<StatusChip*>();
                    if (labels.size() >= 2) {
                        labels.at(0)->setText(a.bankName);
                        labels.at(1)->setText(QStringLiteral("Account Number: %1\nAccount Name: %2")
                                                  .arg(a.accountNumber, a.accountName));
                    }
                    if (chip) {
                        chip->setText(a.autoSettlement ? QStringLiteral("Auto Settlement")
                                                       : QStringLiteral("Manual Settlement"));
                        chip->setTone(a.autoSettlement ? Tone::Good : Tone::Neutral);
                    }
                }
                choices::select(bank, s.bankForm.bankName);
                kit::setTextIfChanged(number, s.bankForm.accountNumber);
                kit::setTextIfChanged(holder, s.bankForm.accountName);
                automatic->setChecked(s.bankForm.autoSettlement);
                save->setBusy(s.savingBank, QStringLiteral("Saving..."));
                modal->setOpen(s.bankDialogOpen);
            }};
}

} // namespace zentrova::settings_pages
