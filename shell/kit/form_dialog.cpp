#include "shell/kit/form_dialog.h"

#include "shell/kit/dialog_fields.h"
#include "shell/kit/screen_parts.h"
#include "shell/widgets/busy_button.h"
#include "shell/widgets/error_banner.h"
#include "shell/widgets/modal.h"

#include <QVBoxLayout>

namespace zentrova::kit {

FormDialog::FormDialog(QWidget* anchor, const QString& title, DialogFields& fields, const QString& submitText,
                       const QString& submitName)
    : modal(new Modal(anchor, title))
    , error(new ErrorBanner(fields.body())) {
    fields.layout()->insertWidget(0, error);
    fields.chainTabs();
    modal->setBody(fields.body());
    modal->setWide(true);
    addCancelButton(modal);
    submit = addSubmitButton(modal, submitText, submitName);
}

void FormDialog::render(bool open, const QString& errorText, bool busy) const {
    submit->setBusy(busy && open);
    error->setMessage(open ? errorText : QString());
    modal->setOpen(open);
}

} // namespace zentrova::kit
