#pragma once

#include "AccountLimit.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QTimeZone>

// The account's status as the website reports it: who is signed in, the plan
// and its state, and the two usage windows. A read-only value; an empty JSON
// object yields a complete record of defaults.
class AccountInfo
{
    Q_GADGET
    Q_PROPERTY(QString email MEMBER email CONSTANT FINAL)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString planName MEMBER planName CONSTANT FINAL)
    Q_PROPERTY(QString state MEMBER state CONSTANT FINAL)
    Q_PROPERTY(QString message MEMBER message CONSTANT FINAL)
    Q_PROPERTY(QString usageText MEMBER usageText CONSTANT FINAL)
    Q_PROPERTY(QDateTime periodEnd MEMBER periodEnd CONSTANT FINAL)
    Q_PROPERTY(QString dashboardURL MEMBER dashboardURL CONSTANT FINAL)
    Q_PROPERTY(AccountLimit fiveHour MEMBER fiveHour CONSTANT FINAL)
    Q_PROPERTY(AccountLimit week MEMBER week CONSTANT FINAL)

public:
    QString email;
    QString name;
    QString planName;
    QString state;
    QString message;
    QString usageText;
    // 1970-01-01 00:00:00 UTC when the website gives no period end.
    QDateTime periodEnd = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    QString dashboardURL;
    AccountLimit fiveHour;
    AccountLimit week;

    // Reads the status members of a website response ("email", "plan_name",
    // "period_end", "limits"."5h", ...). Never fails.
    static AccountInfo read(const QJsonObject &object);

    friend bool operator==(const AccountInfo &, const AccountInfo &) = default;
};

Q_DECLARE_METATYPE(AccountInfo)
