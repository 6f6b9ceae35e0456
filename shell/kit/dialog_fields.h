#pragma once

#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/list_state.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace zentrova::kit {

// The fields of one dialog's form body: each field built once, added in reading order (alone or two to a
// row), found again by its problem name, and shown its problem from the model's DialogState. Tab follows
// the order of `add`, so the reading order is the order of the code.
class DialogFields {
public:
    // `body` is a kit::formBody().
    explicit DialogFields(QWidget* body);

    QWidget* body() const { return m_body; }
    QVBoxLayout* layout() const;

    // A row of one field, or of two sharing the width. `problem` names each field's entry in
    // DialogState::problems (empty: the field has none of its own).
    FormField* row(FormField* field, const QString& problem = {});
    void row(FormField* left, const QString& leftProblem, FormField* right, const QString& rightProblem);
    // Any other widget (a banner, a note, a group of toggles) in reading order; `inputs` join the Tab chain.
    void addWidget(QWidget* widget, const QList<QWidget*>& inputs = {});

    FormField* field(const QString& problem) const;
    // The input whose objectName is `name`.
    QWidget* input(const QString& name) const;
    QList<QWidget*> inputs() const { return m_inputs; }

    // Every field shows its problem from `problems`; the others are cleared.
    void showProblems(const QHash<QString, QString>& problems) const;
    template <typename E> void showProblems(const DialogState<E>& state, E dialog) const {
        showProblems(state.isOpen(dialog) ? state.problems : QHash<QString, QString>());
    }
    // Tab goes through the inputs in the order they were added; call once the dialog's body is built.
    void chainTabs() const;

private:
    void note(FormField* field, const QString& problem);

    QWidget* m_body;
    QList<QWidget*> m_inputs;
    QHash<QString, FormField*> m_byProblem;
};

// DialogFields bound to one form struct of the model: each input pushes into `Form` through `get`/`set`
// (kit::bindText / bindChoice), so the dialogs hold no copy of what is typed.
template <typename Form> class FormFields : public DialogFields {
public:
    using Get = std::function<Form()>;
    using Set = std::function<void(const Form&)>;

    FormFields(QWidget* body, Get get, Set set)
        : DialogFields(body)
        , m_get(std::move(get))
        , m_set(std::move(set)) {}

    // A text input (QLineEdit, or a typed field: MoneyField, DateField, TimeField) in its FormField.
    template <typename Edit = QLineEdit>
    FormField* text(QString Form::*member, const char* name, const QString& label,
                    const QString& placeholder = {}) {
        auto* edit = new Edit;
        edit->setObjectName(QString::fromLatin1(name));
        if (!placeholder.isEmpty())
            edit->setPlaceholderText(placeholder);
        bindText(static_cast<QLineEdit*>(edit), member, m_get, m_set);
        return new FormField(label, edit, body());
    }
    FormField* choice(QString Form::*member, const char* name, const QString& label) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        bindChoice(box, member, m_get, m_set);
        return new FormField(label, box, body());
    }

    // The inputs follow the form: text the person is not typing in is set from it (the cursor stays
    // where it is in the field being typed in).
    void showForm(const Form& form, std::initializer_list<std::pair<const char*, QString Form::*>> texts) {
        for (const auto& [name, member] : texts) {
            if (auto* edit = qobject_cast<QLineEdit*>(input(QString::fromLatin1(name)));
                edit && edit->text() != form.*member)
                edit->setText(form.*member);
        }
    }

private:
    Get m_get;
    Set m_set;
};

} // namespace zentrova::kit
