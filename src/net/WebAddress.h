#pragma once

#include <QUrl>

// Addresses that come from a server (a purchase link, a signed-in page, an
// update's download page, a redirect) are only ever opened or followed when
// they are web pages: http or https with a host. Anything else, a file, a
// custom scheme or a bare path, would hand the address to some other program.
namespace WebAddress {

bool isWebPage(const QUrl &url);

} // namespace WebAddress
