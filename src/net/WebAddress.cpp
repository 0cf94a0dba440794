/*
 * Judges an address by its parsed parts alone, without contacting the host.
 */
#include "WebAddress.h"

namespace WebAddress {

bool isWebPage(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

} // namespace WebAddress
