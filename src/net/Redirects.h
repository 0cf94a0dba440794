#pragma once

#include "PreparedRequest.h"

#include <QByteArray>

#include <optional>

// How Varnelo follows an HTTP redirect. Servers answer 301, 302, 307 or 308
// when an API has moved (an office server that now speaks only https, a path
// that was renamed); the request goes to the new address with its method,
// headers and body unchanged, so a chat request still arrives as a POST with
// its messages. 303 ("see other") fetches the new address with GET.
//
// A redirect is not followed, and the 3xx answer itself is the response, when
// it has no usable Location, leads anywhere but http or https, would step down
// from https to http, or would carry a key or token to another host.
namespace Redirects {

// The most redirects one request follows; the answer after that is final.
inline constexpr int maxHops = 20;

bool isRedirect(int status);

// The request to send next for `status` with its Location header, or nullopt
// when the response is final.
std::optional<PreparedRequest> follow(const PreparedRequest &current, int status, const QByteArray &location);

} // namespace Redirects
