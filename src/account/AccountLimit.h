#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QMetaType>

#include <optional>

// One usage window of the account: the share of its allowance already used
// (0 to 1) and when the allowance is restored. The empty limit has fraction 0
// and no reset time.
class AccountLimit
{
    Q_GADGET
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT FINAL)
    // Invalid when the website gave no reset time.
    Q_PROPERTY(QDateTime resetsAt READ resetsAtOrInvalid CONSTANT FINAL)

public:
    double fraction = 0;
    std::optional<QDateTime> resetsAt;

    // Reads {"percent": 0..100, "resets_at": seconds since 1970}. Never fails:
    // a value that is not an object is the empty limit; the fraction is
    // clamped to 0..1; a "resets_at" of any number (0 included) is a date.
    static AccountLimit read(const QJsonValue &value);

    QDateTime resetsAtOrInvalid() const { return resetsAt.value_or(QDateTime()); }

    friend bool operator==(const AccountLimit &, const AccountLimit &) = default;
};

Q_DECLARE_METATYPE(AccountLimit)
