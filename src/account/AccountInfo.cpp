/*
 * Builds the account status from one flat JSON object plus a nested "limits" object, whose two
 * windows are parsed by AccountLimit.
 */
#include "AccountInfo.h"

#include "JsonRead.h"

AccountInfo AccountInfo::read(const QJsonObject &object)
{
    using JsonRead::string;
    AccountInfo info;
    info.email = string(object, QLatin1String("email"));
    info.name = string(object, QLatin1String("name"));
    info.planName = string(object, QLatin1String("plan_name"));
    info.state = string(object, QLatin1String("state"));
    info.message = string(object, QLatin1String("message"));
    info.usageText = string(object, QLatin1String("usage_text"));
    // A missing "period_end" counts as 0 seconds, the same 1970 date as the field's default.
    info.periodEnd = JsonRead::dateFromSeconds(JsonRead::number(object, QLatin1String("period_end")).value_or(0));
    info.dashboardURL = string(object, QLatin1String("dashboard_url"));
    const QJsonObject limits = JsonRead::object(object, QLatin1String("limits"));
    // A missing key gives an undefined value, which AccountLimit::read turns into the empty limit.
    info.fiveHour = AccountLimit::read(limits.value(QLatin1String("5h")));
    info.week = AccountLimit::read(limits.value(QLatin1String("week")));
    return info;
}
