#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace zentrova::kit {

// Binds an input to one text member of a model's form: what the user types or picks is sent as the
// whole form with that member changed. Any change of the text counts, not only keystrokes: a screen reader
// or an automation tool that sets the text through the accessibility bus fills the form too; the model's
// own text coming back into the field sends nothing. `get` returns the model's current form, `set` hands a
// form back (plain callables, e.g. [m] { return m->state().addForm; } and [m](const AddForm& f) {
// m->setAddForm(f); }).
template <typename Form, typename Get, typename Set>
void bindText(QLineEdit* edit, QString Form::*member, Get get, Set set) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [member, get, set](const QString& text) {
        Form f = get();
        if (f.*member == text)
            return;
        f.*member = text;
        set(f);
    });
}

template <typename Form, typename Get, typename Set>
void bindChoice(QComboBox* box, QString Form::*member, Get get, Set set) {
    QObject::connect(box, &QComboBox::activated, box, [box, member, get, set](int i) {
        Form f = get();
        f.*member = box->itemData(i).toString();
        set(f);
    });
}

} // namespace zentrova::kit
