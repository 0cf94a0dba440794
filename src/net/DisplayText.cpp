#include "DisplayText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace DisplayText {

QString firstCharacters(const QString &text, int count)
{
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    if (seen < count)
        return text;
    return text.left(finder.position());
}

QString withoutUserInfo(const QString &address)
{
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = start;
    while (end < address.size() && !QStringLiteral("/?#").contains(address.at(end)))
        ++end;
    if (end == start)
        return address;
    // The host follows the last "@" of the authority; a password may hold
    // an "@" of its own.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return address;
    return address.left(start) + QStringLiteral("****") + address.mid(at);
}

QString withoutUserInfoIn(const QString &text)
{
    // A scheme, "//", then an authority that holds an "@".
    static const QRegularExpression address(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^/?#\\s]*@"));
    QString out;
    qsizetype done = 0;
    auto matches = address.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        out += QStringView(text).mid(done, match.capturedStart() - done);
        out += withoutUserInfo(match.captured());
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace DisplayText
