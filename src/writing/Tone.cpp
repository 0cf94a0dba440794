/*
 * Maps tones to their raw strings and back; the lookup by string goes through the list and the
 * switch, so a new tone needs an entry in both.
 */
#include "Tone.h"

const QList<Tone> &allTones()
{
    static const QList<Tone> tones{Tone::formal, Tone::friendly, Tone::short_};
    return tones;
}

QString rawValue(Tone tone)
{
    switch (tone) {
    case Tone::formal:
        return QStringLiteral("formal");
    case Tone::friendly:
        return QStringLiteral("friendly");
    case Tone::short_:
        return QStringLiteral("short");
    }
    return {};
}

std::optional<Tone> toneFromRaw(const QString &raw)
{
    for (Tone tone : allTones()) {
        if (rawValue(tone) == raw)
            return tone;
    }
    return std::nullopt;
}
