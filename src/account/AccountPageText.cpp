/*
 * Computes the texts and flags of the Account page in one map, from the optional status, the two
 * e-mail addresses and the caller's clock. It keeps no state, so the caller asks again when an
 * input changes.
 */
#include "AccountPageText.h"

#include "AccountText.h"

namespace AccountPageText {

QVariantMap content(const std::optional<AccountInfo> &info, const QString &signedInEmail,
                    const QString &storedEmail, const QString &status, const QDateTime &now)
{
    const QString email = signedInEmail.isEmpty() ? storedEmail : signedInEmail;
    const QString name = info ? info->name : QString();
    // With a name, the title is the name and the e-mail moves to the subtitle; without one, the
    // e-mail is the title and the subtitle stays empty.
    const QString title = name.isEmpty() ? email : name;
    // `info` must be tested first, since the later terms dereference it. A period end equal to
    // `now` no longer counts, nor does the 1970 default.
    const bool showRenewal = info && info->state != QLatin1String("free") && info->message.isEmpty()
                             && info->periodEnd > now;
    return {
        {QStringLiteral("loaded"), info.has_value()},
        {QStringLiteral("title"), title},
        {QStringLiteral("subtitle"), name.isEmpty() ? QString() : email},
        {QStringLiteral("avatar"), title.isEmpty() ? QString() : title.left(1).toUpper()},
        {QStringLiteral("plan"), info ? info->planName : QStringLiteral("—")},
        {QStringLiteral("showRenewal"), showRenewal},
        {QStringLiteral("renewalLabel"), info && info->state == QLatin1String("trial")
                                             ? QStringLiteral("Free trial until")
                                             : QStringLiteral("Renews or ends")},
        {QStringLiteral("renewalDate"), showRenewal ? AccountText::abbreviatedDate(info->periodEnd) : QString()},
        {QStringLiteral("message"), info ? info->message : QString()},
        {QStringLiteral("manageEnabled"), info.has_value()},
        {QStringLiteral("footer"), status.isEmpty() ? QStringLiteral("Your text isn't saved.") : status},
    };
}

} // namespace AccountPageText
