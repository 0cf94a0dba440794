/*
 * Looks up and edits a request's headers, ignoring the case of their names, and renders the
 * request as text for display. isCredential decides both what carriesCredentials reports and which
 * values describe masks.
 */
#include "PreparedRequest.h"

#include "DisplayText.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

// A new header that carries a secret must be added here, or describe prints its value in full.
bool isCredential(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "x-goog-api-key";
}

// Keeps a scheme word ("Bearer ") and at most the last four characters of a
// long secret, so the user can tell which key is in use without showing it.
QByteArray masked(const QByteArray &value)
{
    QByteArray prefix;
    QByteArray secret = value;
    if (value.startsWith("Bearer ")) {
        prefix = "Bearer ";
        secret = value.mid(7);
    }
    if (secret.isEmpty())
        return prefix;
    // A 20-character key ending in "wxyz" shows as "****wxyz"; one of 15 characters shows as
    // "****" alone, since four would reveal too much of it.
    const QByteArray tail = secret.size() >= 16 ? secret.right(4) : QByteArray();
    return prefix + "****" + tail;
}

} // namespace

QByteArray PreparedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void PreparedRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            // Only the first match is replaced, the same one header() returns.
            return;
        }
    }
    headers.append({name, value});
}

void PreparedRequest::removeHeader(const QByteArray &name)
{
    // Unlike setHeader, this acts on every header of that name.
    headers.removeIf([&name](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool PreparedRequest::carriesCredentials() const
{
    // A credential header with an empty value doesn't count.
    return std::any_of(headers.cbegin(), headers.cend(),
                       [](const auto &header) { return isCredential(header.first) && !header.second.isEmpty(); });
}

QString PreparedRequest::describe() const
{
    QString text = QString::fromLatin1(method) + QLatin1Char(' ')
                   + DisplayText::withoutUserInfo(url.toString(QUrl::FullyEncoded))
                   + QStringLiteral("\n(timeout %1 s)\n").arg(double(timeout.count()) / 1000.0);
    for (const auto &[name, value] : headers)
        text += QString::fromLatin1(name) + QStringLiteral(": ")
                + QString::fromUtf8(isCredential(name) ? masked(value) : value) + QLatin1Char('\n');
    if (!body.isEmpty()) {
        // A body that doesn't parse gives a null document and is shown as it stands.
        const QJsonDocument json = QJsonDocument::fromJson(body);
        text += QLatin1Char('\n')
                + (json.isNull() ? QString::fromUtf8(body) : QString::fromUtf8(json.toJson(QJsonDocument::Indented)));
    }
    return text;
}

// Joins with one slash whether or not the base path ends in one: "/v1" and "/v1/" with "chat" both
// give "/v1/chat". `relative` should not start with a slash, and the base's query is kept.
QUrl appendingPath(const QUrl &base, const QString &relative)
{
    QUrl url = base;
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + relative);
    return url;
}
