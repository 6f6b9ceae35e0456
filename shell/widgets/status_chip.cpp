/*
 * Turns status words into tones and shows them as a small label. setStatus sets the text, looks
 * the tone up and hands it to setTone, which stores it and passes its name on as a style property.
 * Lookup ignores case, surrounding spaces and the choice between space, underscore and hyphen.
 */
#include "shell/widgets/status_chip.h"

#include "shell/theme.h"

#include <QHash>

namespace zentrova {

Tone toneForStatus(const QString& status) {
    // Built once, on the first call. Keys must be lower case with single spaces and no underscores
    // or hyphens, since the lookup key is brought to that form and another spelling would never
    // match.
    static const QHash<QString, Tone> tones{
        {QStringLiteral("active"), Tone::Good},       {QStringLiteral("open"), Tone::Good},
        {QStringLiteral("approved"), Tone::Good},     {QStringLiteral("resolved"), Tone::Good},
        {QStringLiteral("successful"), Tone::Good},   {QStringLiteral("success"), Tone::Good},
        {QStringLiteral("paid"), Tone::Good},         {QStringLiteral("present"), Tone::Good},
        {QStringLiteral("online"), Tone::Good},       {QStringLiteral("completed"), Tone::Good},
        {QStringLiteral("admitted"), Tone::Good},     {QStringLiteral("in stock"), Tone::Good},
        {QStringLiteral("pending"), Tone::Waiting},   {QStringLiteral("late"), Tone::Waiting},
        {QStringLiteral("offline"), Tone::Waiting},   {QStringLiteral("queued"), Tone::Waiting},
        {QStringLiteral("syncing"), Tone::Waiting},   {QStringLiteral("in progress"), Tone::Waiting},
        {QStringLiteral("low stock"), Tone::Waiting}, {QStringLiteral("partial"), Tone::Waiting},
        {QStringLiteral("rejected"), Tone::Bad},      {QStringLiteral("failed"), Tone::Bad},
        {QStringLiteral("cancelled"), Tone::Bad},     {QStringLiteral("canceled"), Tone::Bad},
        {QStringLiteral("absent"), Tone::Bad},        {QStringLiteral("out of stock"), Tone::Bad},
        {QStringLiteral("declined"), Tone::Bad},      {QStringLiteral("overdue"), Tone::Bad},
        {QStringLiteral("inactive"), Tone::Neutral},  {QStringLiteral("excused"), Tone::Neutral},
        {QStringLiteral("disposed"), Tone::Neutral},  {QStringLiteral("waitlisted"), Tone::Neutral},
        {QStringLiteral("general"), Tone::Neutral},   {QStringLiteral("graduated"), Tone::Info},
        {QStringLiteral("under review"), Tone::Info}, {QStringLiteral("results"), Tone::Info},
    };
    // " In_Progress" becomes "in_progress" here and "in progress" after the replacement, which
    // gives Waiting.
    QString key = status.trimmed().toLower();
    key.replace(u'_', u' ').replace(u'-', u' ');
    // simplified() collapses runs of spaces left by the replacements, so "low - stock" finds "low
    // stock". Unknown or empty statuses are Neutral.
    return tones.value(key.simplified(), Tone::Neutral);
}

StatusChip::StatusChip(const QString& text, Tone tone, QWidget* parent)
    : QLabel(text, parent) {
    // A status that contains markup characters is shown literally.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // The chip may not grow wider than its text needs, even in a layout with spare width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Theme::setStyleClass(this, QStringLiteral("chip"));
    m_tone = tone;
    Theme::setStyleProperty(this, "tone", toneName(tone));
}

void StatusChip::setTone(Tone tone) {
    // The member and the style property are set together so that the stored tone and the look
    // agree.
    m_tone = tone;
    Theme::setStyleProperty(this, "tone", toneName(tone));
}

void StatusChip::setStatus(const QString& status, const QString& text) {
    // The tone follows the status even when other words are shown: "paid" with the text "Settled"
    // reads Settled in the Good tone. Without a text, the status appears exactly as passed in.
    setText(text.isEmpty() ? status : text);
    setTone(toneForStatus(status));
}

} // namespace zentrova
