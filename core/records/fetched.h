#pragma once

#include <QString>

namespace zentrova::records {

// Where an answer came from: the offline cache marks what it hands out instead of the service.
struct Origin {
    bool fromCache = false;
    QString cachedAt; // ISO 8601, when the cache kept it
    // The cache held this path only for another query and answered with that (another class's, cycle's
    // or role's records): not the answer asked for.
    bool approximate = false;
};

// Whether a list holds every record: a list whose answer held exactly its limit and announced nothing
// more may be only the first part (core/list_pages.h).
struct Coverage {
    bool partial = false;
    qsizetype shown = 0; // the records held, when partial
};

// What a typed loader hands back: the records and where they came from.
template <typename T> struct Fetched {
    T value;
    Origin origin;
    // The loader made sense of an approximate offline answer (kept only what belongs to this query, or
    // built the answer another way); without it, a screen refuses one.
    bool approximateUsable = false;
    // Name it (`.coverage = ...`): a list that may be incomplete.
    Coverage coverage;
};

} // namespace zentrova::records
