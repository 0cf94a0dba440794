#pragma once

#include "AccountInfo.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the Account page of account-only builds shows for a loaded (or not yet
// loaded) account status: "loaded", "title", "subtitle", "avatar", "plan",
// "showRenewal", "renewalLabel", "renewalDate", "message", "manageEnabled",
// and "footer". The usage bars read the limits themselves, through the one
// usage formatter of the views.
namespace AccountPageText {

QVariantMap content(const std::optional<AccountInfo> &info, const QString &signedInEmail,
                    const QString &storedEmail, const QString &status, const QDateTime &now);

} // namespace AccountPageText
