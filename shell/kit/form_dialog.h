#pragma once

#include <QString>

class QWidget;

namespace zentrova {

class BusyButton;
class ErrorBanner;
class Modal;

namespace kit {

class DialogFields;

// A form's dialog: the modal around the fields' body, its error line on top, Cancel and the busy submit
// button. Tab follows the fields' order. The screen connects `modal->closeRequested` and `submit->clicked`.
struct FormDialog {
    Modal* modal = nullptr;
    ErrorBanner* error = nullptr;
    BusyButton* submit = nullptr;

    FormDialog() = default;
    FormDialog(QWidget* anchor, const QString& title, DialogFields& fields, const QString& submitText,
               const QString& submitName);
    // Open or closed, with the dialog's error while open and the write's busy state.
    void render(bool open, const QString& errorText, bool busy) const;
};

} // namespace kit

} // namespace zentrova
