#pragma once

#include <QString>

#include <exception>

namespace zentrova {

class ApiError;

namespace kit {

// How a screen words the failure of one operation: the offline text when nothing answered; the
// service's `message` when it sent one; else, for an operation that says so, the failure's own message;
// else the operation's fixed text.
struct MessagePolicy {
    QString fallback;               // the operation's text, e.g. "Failed to load classes."
    bool useFailureMessage = false; // the transport's own message before the fallback
    QString missing;                // what a load fetches, named when it is not available offline
    // Without an answer, the operation's own words (the failure's message for a load, else the fixed
    // text) instead of the general offline text.
    bool ownTextWithoutAnswer = false;

    // Loads name the transport's failure before their fixed text; writes go straight to it.
    static MessagePolicy load(QString fallback) { return {std::move(fallback), true}; }
    static MessagePolicy write(QString fallback) { return {std::move(fallback), false}; }

    MessagePolicy ownWordsWithoutAnswer() const {
        MessagePolicy p = *this;
        p.ownTextWithoutAnswer = true;
        return p;
    }
    // The same policy naming what the load fetches ("this cycle's applicants").
    MessagePolicy naming(QString what) const {
        MessagePolicy p = *this;
        p.missing = std::move(what);
        return p;
    }

    QString text(const ApiError& error) const;
    // Offline, when the cache holds only another query's answer: "{What} is not available offline. It
    // will load when the connection is back." What is `missing`, else the fallback's "Failed to load X."
    // as "X", else "This".
    QString unavailableText() const;
    // ApiError by the rule above; anything else gives the fallback.
    QString text(const std::exception& error) const;
};

// "You appear to be offline. This needs an internet connection."
QString offlineText();

} // namespace kit

} // namespace zentrova
