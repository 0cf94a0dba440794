#pragma once

#include <QList>
#include <QString>

#include <optional>

// The three tones the panel offers. A tone is never stored. The
// case `short` is spelled `short_` because `short` is a C++ keyword; its raw
// value is still "short".
enum class Tone { formal, friendly, short_ };

// Every tone, in the order formal, friendly, short.
const QList<Tone> &allTones();
// "formal", "friendly" or "short".
QString rawValue(Tone tone);
// The tone whose raw value is exactly `raw`; anything else is no tone.
std::optional<Tone> toneFromRaw(const QString &raw);
