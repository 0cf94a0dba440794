#pragma once

#include "AccountCurrentPlan.h"
#include "AccountPayment.h"
#include "AccountPlan.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>

// The account's billing data: the current plan, the payments made and the
// plans on sale, in the website's order. Read-only values; reading never
// fails. Amounts and prices are whole numbers in the website's currency unit.
class AccountBilling
{
    Q_GADGET
    Q_PROPERTY(AccountCurrentPlan current MEMBER current CONSTANT FINAL)
    Q_PROPERTY(QVariantList payments READ paymentList CONSTANT FINAL)
    Q_PROPERTY(QVariantList plans READ planList CONSTANT FINAL)

public:
    using Current = AccountCurrentPlan;
    using Payment = AccountPayment;
    using Plan = AccountPlan;

    Current current;
    QList<Payment> payments;
    QList<Plan> plans;

    // Reads a "api/v1/billing" response. A payment without a positive "date"
    // is dated `now`. A "payments" or "plans" member that is not an array of
    // objects only yields an empty list.
    static AccountBilling read(const QJsonObject &object, const QDateTime &now = QDateTime::currentDateTimeUtc());

    // The lists as QML reads them: one variant per record.
    QVariantList paymentList() const;
    QVariantList planList() const;

    friend bool operator==(const AccountBilling &, const AccountBilling &) = default;
};

Q_DECLARE_METATYPE(AccountBilling)
