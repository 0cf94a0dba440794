/*
 * Turns the JSON of a billing response into value records and offers its two lists to QML as
 * variants. The entry point picks the nested objects out of the response and passes them to one
 * reader per record type; a reader starts from a default record and overwrites its fields. The
 * readers share no state, so a record depends only on its own JSON and the arguments passed along
 * with it.
 */
#include "AccountBilling.h"

#include "JsonRead.h"

namespace {

using JsonRead::string;

AccountBilling::Current readCurrent(const QJsonObject &object)
{
    AccountBilling::Current current;
    current.name = string(object, QLatin1String("name"));
    current.state = string(object, QLatin1String("state"));
    current.message = string(object, QLatin1String("message"));
    current.ends = JsonRead::positiveDate(object, QLatin1String("ends"));
    current.team = string(object, QLatin1String("team"));
    return current;
}

// `now` is handed in rather than read here, so undated payments of one response share the same
// date.
AccountBilling::Payment readPayment(const QJsonObject &object, int id, const QDateTime &now)
{
    AccountBilling::Payment payment;
    payment.id = id;
    payment.date = JsonRead::positiveDate(object, QLatin1String("date")).value_or(now);
    payment.plan = string(object, QLatin1String("plan"));
    payment.what = string(object, QLatin1String("what"));
    // A missing "billing" compares unequal to the text and gives false, as does another spelling
    // such as "Yearly".
    payment.yearly = JsonRead::optionalString(object, QLatin1String("billing")) == QStringLiteral("yearly");
    payment.amount = JsonRead::truncated(object, QLatin1String("amount"));
    payment.status = string(object, QLatin1String("status"));
    payment.ends = JsonRead::positiveDate(object, QLatin1String("ends"));
    return payment;
}

AccountBilling::Plan readPlan(const QJsonObject &object)
{
    AccountBilling::Plan plan;
    plan.code = string(object, QLatin1String("code"));
    plan.name = string(object, QLatin1String("name"));
    plan.description = string(object, QLatin1String("description"));
    plan.monthly = JsonRead::truncated(object, QLatin1String("monthly"));
    plan.yearly = JsonRead::truncated(object, QLatin1String("yearly"));
    plan.yearlyDiscount = JsonRead::truncated(object, QLatin1String("yearly_discount"));
    plan.current = JsonRead::boolean(object, QLatin1String("current"));
    // At this point `path` still holds its default, "/dashboard", which is passed on as the
    // fallback.
    plan.path = string(object, QLatin1String("path"), plan.path);
    return plan;
}

// Stores a copy of each record, so the variants stay valid after the billing object is gone.
template<typename Record>
QVariantList variants(const QList<Record> &records)
{
    QVariantList list;
    for (const Record &record : records)
        list.append(QVariant::fromValue(record));
    return list;
}

} // namespace

AccountBilling AccountBilling::read(const QJsonObject &object, const QDateTime &now)
{
    AccountBilling billing;
    billing.current = readCurrent(JsonRead::object(object, QLatin1String("plan")));
    const auto payments = JsonRead::objectArray(object, QLatin1String("payments"));
    // `payments` is tested first because an absent list must not be dereferenced. The index
    // becomes the payment's id: 0, 1, 2 and so on.
    for (int i = 0; payments && i < payments->size(); ++i)
        billing.payments.append(readPayment(payments->at(i), i, now));
    for (const QJsonObject &plan : JsonRead::objectArray(object, QLatin1String("plans")).value_or(QList<QJsonObject>()))
        billing.plans.append(readPlan(plan));
    return billing;
}

QVariantList AccountBilling::paymentList() const
{
    return variants(payments);
}

QVariantList AccountBilling::planList() const
{
    return variants(plans);
}
