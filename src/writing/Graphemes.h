#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

// User-perceived characters (extended grapheme clusters): a Bengali conjunct,
// an emoji with modifiers or a letter with combining marks counts once.
namespace Graphemes {

// The number of user-perceived characters in `text`.
qsizetype count(QStringView text);

// Calls `visit(end)` with the end offset (in UTF-16 units from the start of
// `text`) of each user-perceived character of `text`, in order. `text` must
// stay alive during the call.
template<typename Visitor>
void forEachEnd(QStringView text, Visitor &&visit);

namespace detail {
// Whether a regional indicator (one half of a flag, U+1F1E6..U+1F1FF) starts at `i`.
inline bool regionalIndicatorAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text[i].unicode() == 0xD83C && text[i + 1].unicode() >= 0xDDE6
        && text[i + 1].unicode() <= 0xDDFF;
}
} // namespace detail

} // namespace Graphemes

template<typename Visitor>
void Graphemes::forEachEnd(QStringView text, Visitor &&visit)
{
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // Qt 6.4 pairs the halves of flags wrongly when they follow an emoji (a
    // man followed by the flag of Bangladesh comes out as three characters).
    // So inside a run of regional indicators the boundaries are set here, by
    // rules GB12 and GB13 of Unicode's segmentation: a break after every
    // second one. Qt's boundaries between two regional indicators are
    // ignored; all others are kept. The scan reads each code unit once.
    using detail::regionalIndicatorAt;
    qsizetype scanned = 0;
    qsizetype regionalRun = 0; // regional indicators in a row just before `scanned`
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        while (scanned < end) {
            if (!regionalIndicatorAt(text, scanned)) {
                regionalRun = 0;
                ++scanned;
                continue;
            }
            ++regionalRun;
            scanned += 2;
            if (regionalRun % 2 == 0 && scanned < end && regionalIndicatorAt(text, scanned))
                visit(scanned);
        }
        if (regionalRun > 0 && regionalIndicatorAt(text, end)) {
            // Qt's boundary lies between two regional indicators: a break only
            // after an even number of them.
            if (regionalRun % 2 == 0)
                visit(end);
            continue;
        }
        visit(end);
    }
}
