#include "academic/periods_view.h"

#include "core/records/fields.h"

namespace zentrova {

namespace {

// Treats a missing value and an empty string alike. The has-value test must come first, since
// dereferencing an empty optional is undefined.
bool present(const std::optional<QString>& v) {
    return v && !v->isEmpty();
}

} // namespace

namespace periods {

QString activeChipText(const std::optional<QString>& session, const std::optional<QString>& term) {
    if (!present(session) && !present(term))
        return {};
    const QString none = QStringLiteral("\u2014");
    return QStringLiteral("Active: %1 \u2022 %2")
        .arg(present(session) ? *session : none, present(term) ? termLabel(*term) : none);
}

QString subViewButtonText(PeriodsModel::View view, int count) {
    switch (view) {
    case PeriodsModel::View::Terms:
        return QStringLiteral("Academic Terms (%1)").arg(count);
    case PeriodsModel::View::Sections:
        return QStringLiteral("School Sections (%1)").arg(count);
    // Sessions leaves the switch for the return below, which also gives every path a result. With
    // no default label, compilers that check enum switches can warn when a new View is not
    // handled; the text functions below share this shape.
    case PeriodsModel::View::Sessions:
        break;
    }
    return QStringLiteral("Academic Sessions (%1)").arg(count);
}

QString createButtonText(PeriodsModel::View view) {
    switch (view) {
    case PeriodsModel::View::Terms:
        return QStringLiteral("Create Term");
    case PeriodsModel::View::Sections:
        return QStringLiteral("Create Section");
    case PeriodsModel::View::Sessions:
        break;
    }
    return QStringLiteral("Create Session");
}

QString loadingText(PeriodsModel::View view) {
    switch (view) {
    case PeriodsModel::View::Terms:
        return QStringLiteral("Loading academic terms\u2026");
    case PeriodsModel::View::Sections:
        return QStringLiteral("Loading school sections\u2026");
    case PeriodsModel::View::Sessions:
        break;
    }
    return QStringLiteral("Loading academic sessions\u2026");
}

QString emptyTitle(PeriodsModel::View view) {
    switch (view) {
    case PeriodsModel::View::Terms:
        return QStringLiteral("No academic terms yet");
    case PeriodsModel::View::Sections:
        return QStringLiteral("No sections configured");
    case PeriodsModel::View::Sessions:
        break;
    }
    return QStringLiteral("No academic sessions yet");
}

QString emptyText(PeriodsModel::View view) {
    switch (view) {
    case PeriodsModel::View::Terms:
        return QStringLiteral("Create a term under an existing session.");
    case PeriodsModel::View::Sections:
        return QStringLiteral("Add a section (e.g. Primary, JSS, SSS) to organize classes.");
    case PeriodsModel::View::Sessions:
        break;
    }
    return QStringLiteral("Create your first session to begin.");
}

QString title() {
    return QStringLiteral("Academic Sessions, Terms & Sections");
}

QString subtitle() {
    return QStringLiteral("Configure academic cycles, terms duration, and institutional divisions (Nursery, "
                          "Primary, JSS, SSS)");
}

// The row carries dates as display text, so it cannot be used to compare or sort by date; use the
// record for that.
SessionRow sessionRow(const SessionRecord& s) {
    SessionRow row;
    row.id = s.id;
    row.title = s.session;
    row.start = records::displayDate(s.openDate);
    row.end = records::displayDate(s.closeDate);
    row.createdBy = records::personName(s.createdBy);
    row.status = s.status;
    // Tone and canActivate both come from isActive(), while the status text is copied unchanged.
    // An active session gets Good and cannot be activated again; any other status gets Neutral and
    // can.
    row.tone = s.isActive() ? Tone::Good : Tone::Neutral;
    row.canActivate = !s.isActive();
    return row;
}

TermRow termRow(const TermRecord& t) {
    TermRow row;
    row.id = t.id;
    row.label = records::termLabel(t.term);
    row.session = t.session;
    row.resumption = records::displayDate(t.openDate);
    row.vacation = records::displayDate(t.closeDate);
    row.status = t.status;
    row.tone = t.isActive() ? Tone::Good : Tone::Neutral;
    row.canActivate = !t.isActive();
    return row;
}

// The code is worked out from the section's name, so renaming a section can change it. It must be
// set before codeLine, which is built from it.
SectionCardView sectionCard(const SectionRecord& s) {
    SectionCardView card;
    card.code = records::sectionCode(s.name);
    card.name = s.name;
    card.codeLine = QStringLiteral("Code: ") + card.code;
    card.status = s.status;
    card.tone = s.isActive() ? Tone::Good : Tone::Neutral;
    return card;
}

} // namespace periods

} // namespace zentrova
