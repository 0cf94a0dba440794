/*
 * Derives the next request of a redirect chain from the current one, or ends the chain by
 * returning nullopt. Nothing is remembered between calls, so counting hops against maxHops is left
 * to the caller.
 */
#include "Redirects.h"

#include "WebAddress.h"


bool Redirects::isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<PreparedRequest> Redirects::follow(const PreparedRequest &current, int status,
                                                 const QByteArray &location)
{
    if (!isRedirect(status) || location.trimmed().isEmpty())
        return std::nullopt;
    // A relative Location such as "/v2" takes its scheme and host from the current address, so the
    // checks below judge a full address.
    const QUrl target = current.url.resolved(QUrl::fromEncoded(location.trimmed()));
    if (!WebAddress::isWebPage(target))
        return std::nullopt;
    if (current.url.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))
        return std::nullopt;
    if (target.host().compare(current.url.host(), Qt::CaseInsensitive) != 0 && current.carriesCredentials())
        return std::nullopt;

    PreparedRequest next = current;
    next.url = target;
    // A HEAD request stays HEAD on 303, since it asks for no body either way.
    if (status == 303 && current.method != "HEAD") {
        next.method = "GET";
        next.body.clear();
        next.removeHeader("Content-Type");
    }
    return next;
}
