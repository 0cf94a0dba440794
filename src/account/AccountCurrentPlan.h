/*
 * Holds the current plan as a plain value that QML can read, with the optional end date turned
 * into an invalid QDateTime on the way there.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

// The plan the account is on.
class AccountCurrentPlan
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString state MEMBER state CONSTANT FINAL)
    Q_PROPERTY(QString message MEMBER message CONSTANT FINAL)
    // Invalid when the plan has no end.
    Q_PROPERTY(QDateTime ends READ endsOrInvalid CONSTANT FINAL)
    Q_PROPERTY(QString team MEMBER team CONSTANT FINAL)

public:
    QString name;
    QString state;
    QString message;
    // C++ code tests this for an end date; QML gets the same fact through endsOrInvalid().
    std::optional<QDateTime> ends;
    QString team;

    QDateTime endsOrInvalid() const { return ends.value_or(QDateTime()); }
    friend bool operator==(const AccountCurrentPlan &, const AccountCurrentPlan &) = default;
};

Q_DECLARE_METATYPE(AccountCurrentPlan)
