#pragma once

#include "academic/periods_model.h"
#include "shell/theme_tokens.h"

#include <QString>

#include <optional>

namespace zentrova {

// What the sessions, terms and sections screen shows, as plain functions of the model's state.
namespace periods {

// "Active: {session} • {term}", "—" for a missing one; empty when neither is set.
QString activeChipText(const std::optional<QString>& session, const std::optional<QString>& term);
QString subViewButtonText(PeriodsModel::View view, int count);
QString createButtonText(PeriodsModel::View view);
QString loadingText(PeriodsModel::View view);
QString emptyTitle(PeriodsModel::View view);
QString emptyText(PeriodsModel::View view);
QString title();
QString subtitle();

struct SessionRow {
    QString id;
    QString title;
    QString start;
    QString end;
    QString createdBy;
    QString status;
    Tone tone = Tone::Neutral;
    bool canActivate = false;
    bool activating = false; // its activation is running
};

struct TermRow {
    QString id;
    QString label;
    QString session;
    QString resumption;
    QString vacation;
    QString status;
    Tone tone = Tone::Neutral;
    bool canActivate = false;
    bool activating = false;
};

struct SectionCardView {
    QString code;
    QString name;
    QString codeLine; // "Code: {code}"
    QString status;
    Tone tone = Tone::Neutral;
    bool operator==(const SectionCardView&) const = default;
};

SessionRow sessionRow(const SessionRecord& session);
TermRow termRow(const TermRecord& term);
SectionCardView sectionCard(const SectionRecord& section);

} // namespace periods

} // namespace zentrova
