/*
 * Lets QML use the UsageDisplay functions: each method unpacks the limit from a QVariant, hands
 * its fields over and returns the text or number. Nothing is cached. The methods that word a reset
 * time read the clock themselves, so a view gets newer wording only by calling again.
 */
#include "UsageFormat.h"

#include "UsageDisplay.h"

namespace {

// An account limit, or the empty limit for anything else.
AccountLimit limitOf(const QVariant &value)
{
    // value() gives a default-constructed limit when the variant cannot be converted, so an
    // undefined value from QML still gets an answer.
    return value.value<AccountLimit>();
}

} // namespace

QString UsageFormat::level(const QVariant &value) const
{
    const AccountLimit limit = limitOf(value);
    switch (UsageDisplay::level(limit.fraction)) {
    case UsageDisplay::Level::critical:
        return QStringLiteral("critical");
    case UsageDisplay::Level::high:
        return QStringLiteral("high");
    case UsageDisplay::Level::normal:
        break;
    }
    return QStringLiteral("normal");
}

QString UsageFormat::ringHelp(const QString &title, const QVariant &value) const
{
    const AccountLimit limit = limitOf(value);
    return UsageDisplay::ringHelp(title, limit.fraction, limit.resetsAt, QDateTime::currentDateTime());
}

QString UsageFormat::percentText(const QVariant &value) const
{
    const AccountLimit limit = limitOf(value);
    return UsageDisplay::percentText(limit.fraction);
}

QString UsageFormat::resetText(const QVariant &value) const
{
    const AccountLimit limit = limitOf(value);
    return UsageDisplay::resetText(limit.fraction, limit.resetsAt, QDateTime::currentDateTime());
}

double UsageFormat::fillWidth(double trackWidth, const QVariant &value) const
{
    const AccountLimit limit = limitOf(value);
    return UsageDisplay::fillWidth(trackWidth, limit.fraction);
}
