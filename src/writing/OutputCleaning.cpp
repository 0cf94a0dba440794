#include "OutputCleaning.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The fence patterns hold only at the very start and end of the text: \A
// and \z say so in PCRE, whose "$" would also match before a final line feed.
const QRegularExpression &thinkBlock()
{
    static const QRegularExpression re(QStringLiteral("(?s)<think>.*?</think>"));
    return re;
}

const QRegularExpression &openingFence()
{
    static const QRegularExpression re(QStringLiteral("\\A```[a-zA-Z]*\\n?"));
    return re;
}

const QRegularExpression &closingFence()
{
    static const QRegularExpression re(QStringLiteral("\\n?```\\z"));
    return re;
}

// Step 4: the text without its first and last user-perceived characters when
// both are a straight double quote, the text has more than one of them and
// the inside has no straight double quote; otherwise the text unchanged.
void removeSurroundingQuotes(QString &text)
{
    const QChar quote = QLatin1Char('"');
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return;
    const QStringView inner = QStringView(text).mid(1, text.size() - 2);
    if (inner.contains(quote))
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype firstEnd = finder.toNextBoundary();
    finder.toEnd();
    const qsizetype lastStart = finder.toPreviousBoundary();
    // The first and the last character must each be a lone quote (not a quote
    // carrying combining marks), and they must be two different characters.
    if (firstEnd != 1 || lastStart != text.size() - 1 || lastStart < firstEnd)
        return;
    text.chop(1);
    text.remove(0, 1);
}

} // namespace

QString cleanOutput(QString text)
{
    // Every step changes the text where it is: an answer of many megabytes
    // must not be copied once per step.
    // 1. Reasoning blocks; each ends at its own closing tag.
    if (text.contains(QLatin1String("<think>")))
        text.remove(thinkBlock());
    // 2. White space and line breaks at both ends.
    text = std::move(text).trimmed();
    // 3. A code fence around the whole text.
    if (text.startsWith(QLatin1String("```"))) {
        text.remove(openingFence());
        text.remove(closingFence());
    }
    // 4. A pair of straight double quotes around the whole text.
    removeSurroundingQuotes(text);
    // 5. White space and line breaks at both ends, again.
    return std::move(text).trimmed();
}
