#pragma once

#include "CloudError.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

// Keeps a sign-in the website granted: stores the token (an empty one removes
// any stored token), and once the place that keeps secrets has confirmed it,
// stores the e-mail address (when one is given) and posts "MorvantaSignedIn"
// with `via`. Then calls `onKept`; when the token could not be kept, calls
// `onFailed` with the reason ("You're not signed in. " and the
// keyring's sentence) instead and posts nothing. Both run in `context`.
void keepSignIn(QObject *context, const QString &token, const std::optional<QString> &email, const QString &via,
                std::function<void()> onKept, std::function<void(const CloudError &)> onFailed);
