#pragma once

#include "shell/kit/choices.h"
#include "shell/kit/date_field.h"
#include "shell/kit/form_binding.h"
#include "shell/kit/form_field.h"
#include "shell/kit/list_state.h"

#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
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

    // A text input (QLineEdit, or a typed field: MoneyField, TimeField) in its FormField.
    template <typename Edit = QLineEdit>
    FormField* text(QString Form::*member, const char* name, const QString& label,
                    const QString& placeholder = {}) {
        auto* edit = new Edit;
        edit->setObjectName(QString::fromLatin1(name));
        if (!placeholder.isEmpty())
            edit->setPlaceholderText(placeholder);
        auto* line = static_cast<QLineEdit*>(edit);
        bindText(line, member, m_get, m_set);
        m_show.append([line, member](const Form& f) {
            if (line->text() != f.*member)
                line->setText(f.*member);
        });
        return new FormField(label, edit, body());
    }
    // A few lines of text; Tab moves on rather than typing a tab.
    FormField* multiline(QString Form::*member, const char* name, const QString& label, int lines,
                         const QString& placeholder = {}) {
        auto* edit = new QPlainTextEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(placeholder);
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 18);
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, member, get = m_get, set = m_set] {
            Form f = get();
            if (f.*member == edit->toPlainText())
                return;
            f.*member = edit->toPlainText();
            set(f);
        });
        m_show.append([edit, member](const Form& f) {
            if (edit->toPlainText() != f.*member)
                edit->setPlainText(f.*member);
        });
        return new FormField(label, edit, body());
    }
    // A day typed or picked (kit DateField: DD/MM/YYYY or YYYY-MM-DD); an impossible day stays empty.
    FormField* date(QDate Form::*member, const char* name, const QString& label) {
        auto* edit = new DateField;
        edit->setObjectName(QString::fromLatin1(name));
        QObject::connect(edit, &DateField::valueChanged, edit,
                         [member, get = m_get, set = m_set](const QDate& d) {
                             Form f = get();
                             if (f.*member == d)
                                 return;
                             f.*member = d;
                             set(f);
                         });
        m_show.append([edit, member](const Form& f) {
            if (edit->value() != f.*member)
                edit->setValue(f.*member);
        });
        return new FormField(label, edit, body());
    }
    // A choice among entries the screen gives with choices::setEntries; the form's value is selected.
    FormField* choice(QString Form::*member, const char* name, const QString& label) {
        auto* box = new QComboBox;
        box->setObjectName(QString::fromLatin1(name));
        bindChoice(box, member, m_get, m_set);
        m_show.append([box, member](const Form& f) { choices::select(box, f.*member); });
        return new FormField(label, box, body());
    }

    // Every input follows the form; one that already shows its value is left alone (the cursor stays
    // where it is in the field being typed in).
    void showForm(const Form& form) const {
        for (const auto& show : m_show)
            show(form);
    }

private:
    Get m_get;
    Set m_set;
    QList<std::function<void(const Form&)>> m_show;
};

} // namespace zentrova::kit
