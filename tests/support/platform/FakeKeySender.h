#pragma once

#include "KeySender.h"

#include <QList>

#include <functional>

// Records every posted chord; a test may react to each one (for example by
// letting the copy of a synthetic Command+C land a little later).
class FakeKeySender : public KeySender
{
public:
    struct Chord
    {
        quint16 keyCode;
        quint64 flags;
        bool operator==(const Chord &) const = default;
    };

    void postChord(quint16 keyCode, quint64 flags) override
    {
        m_chords.append({keyCode, flags});
        if (m_onChord)
            m_onChord(m_chords.last());
    }

    const QList<Chord> &chords() const { return m_chords; }
    void onChord(std::function<void(const Chord &)> reaction) { m_onChord = std::move(reaction); }

private:
    QList<Chord> m_chords;
    std::function<void(const Chord &)> m_onChord;
};
