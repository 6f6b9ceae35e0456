#pragma once

#include "core/records/fetched.h"
#include "shell/kit/page_slice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zentrova::kit {

// Where an answer came from, and whether a list holds every record: the loaders' own words.
using records::Coverage;
using records::Origin;

// How far a list that arrives in several pages has come; nothing while it is not loading pages.
struct PageProgress {
    qsizetype loaded = 0;
    qint64 total = 0; // announced; 0 when the service did not say
    bool active() const { return loaded > 0; }
};

// One list of a screen: the records, its loading flag and the text of its last failure.
template <typename T> struct ListState {
    QList<T> items;
    bool loading = true;
    QString error;
    Origin origin;
    Coverage coverage;
    PageProgress progress;
    // Offline with no copy of this very list: `error` names what is missing (ScreenFrame::setUnavailable).
    bool unavailableOffline = false;
};

// A list paged on the client, in the list's order.
struct ClientPager {
    int page = 1;
    int pageSize = 10;

    // False when nothing changed.
    bool setPage(int p) {
        if (p == page)
            return false;
        page = p;
        return true;
    }
    // A new size starts again at page 1.
    bool setPageSize(int size) {
        if (size == pageSize || size < 1)
            return false;
        pageSize = size;
        page = 1;
        return true;
    }
    template <typename T> QList<T> slice(const QList<T>& items) const {
        return pageSlice(items, page, pageSize);
    }
};

// A form's problem: `text` under the field `name` unless `ok`.
inline void need(QHash<QString, QString>& problems, bool ok, const char* name, const char* text) {
    if (!ok)
        problems.insert(QLatin1String(name), QString::fromLatin1(text));
}

// A form's member and the name its problem is kept under (DialogState::take).
template <typename Form, typename T> struct FieldName {
    T Form::*member;
    const char* name;
};
template <typename Form, typename T> FieldName<Form, T> field(T Form::*member, const char* name) {
    return {member, name};
}

// Which of a screen's dialogs is open (at most one), its error line and the problems of its fields after
// a submit that was not sent.
template <typename E> struct DialogState {
    std::optional<E> open;
    QString error;
    QHash<QString, QString> problems; // field name -> problem

    bool isOpen(E dialog) const { return open && *open == dialog; }
    void show(E dialog) {
        open = dialog;
        error.clear();
        problems.clear();
    }
    // False when that dialog was not open.
    bool close(E dialog) {
        if (!isOpen(dialog))
            return false;
        open.reset();
        return true;
    }
    // The problem of one field while the dialog is open.
    QString problem(E dialog, const QString& field) const {
        return isOpen(dialog) ? problems.value(field) : QString();
    }
    // A field the person changed loses its problem at once.
    void edited(bool changed, const char* field) {
        if (changed)
            problems.remove(QLatin1String(field));
    }
    // The form the person changed replaces the kept one; each named field whose value changed loses its
    // problem: dialog.take(m_state.addForm, f, kit::field(&AddForm::code, kCodeField), ...).
    template <typename Form, typename... T>
    void take(Form& kept, const Form& next, FieldName<Form, T>... fields) {
        (edited(next.*(fields.member) != kept.*(fields.member), fields.name), ...);
        kept = next;
    }
};

// An irreversible action that asks first: the record asked about, the action running, and the text of
// its refusal (shown in an alert).
template <typename T> struct ConfirmState {
    std::optional<T> candidate;
    bool busy = false;
    QString alert;

    // The question is on screen.
    bool asking() const { return candidate && !busy; }
    // Asks about `c` unless the action is running; false when nothing changed.
    bool ask(T c) {
        if (busy)
            return false;
        candidate = std::move(c);
        return true;
    }
    // The question is dismissed; false when there was none or the action already runs.
    bool cancel() {
        if (!candidate || busy)
            return false;
        candidate.reset();
        return true;
    }
};

} // namespace zentrova::kit
