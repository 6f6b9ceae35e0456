#pragma once

#include "shell/theme_tokens.h"

#include <QLabel>

namespace zentrova {

// The meaning of a status word as the service writes it ("ACTIVE", "out_of_stock", "Under review"):
// good, waiting, bad, info, or neutral for anything else.
Tone toneForStatus(const QString& status);

// A small fully rounded label in the colours of its meaning.
class StatusChip : public QLabel {
    Q_OBJECT
public:
    explicit StatusChip(const QString& text = {}, Tone tone = Tone::Neutral, QWidget* parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // Shows `text` (the status itself when empty) in the colours of the status's meaning.
    void setStatus(const QString& status, const QString& text = {});

private:
    Tone m_tone = Tone::Neutral;
};

} // namespace zentrova
