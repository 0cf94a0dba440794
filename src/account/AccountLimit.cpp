/*
 * Reads one usage window from a JSON value, starting from the empty limit and filling in what is
 * there.
 */
#include "AccountLimit.h"

#include "JsonRead.h"

#include <algorithm>

AccountLimit AccountLimit::read(const QJsonValue &value)
{
    AccountLimit limit;
    if (!value.isObject())
        return limit;
    const QJsonObject object = value.toObject();
    const double fraction = JsonRead::number(object, QLatin1String("percent")).value_or(0) / 100.0;
    // 37 percent becomes 0.37, 250 is cut to 1 and -5 is raised to 0.
    limit.fraction = std::clamp(fraction, 0.0, 1.0);
    if (const auto seconds = JsonRead::number(object, QLatin1String("resets_at")))
        limit.resetsAt = JsonRead::dateFromSeconds(*seconds);
    return limit;
}
