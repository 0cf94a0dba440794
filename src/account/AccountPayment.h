/*
 * Holds one payment as a plain value for C++ and QML, with defaults that stand until a reader
 * fills the fields.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

// One payment; `id` is its position in the website's list.
class AccountPayment
{
    Q_GADGET
    Q_PROPERTY(int id MEMBER id CONSTANT FINAL)
    Q_PROPERTY(QDateTime date MEMBER date CONSTANT FINAL)
    Q_PROPERTY(QString plan MEMBER plan CONSTANT FINAL)
    Q_PROPERTY(QString what MEMBER what CONSTANT FINAL)
    Q_PROPERTY(bool yearly MEMBER yearly CONSTANT FINAL)
    Q_PROPERTY(qint64 amount MEMBER amount CONSTANT FINAL)
    Q_PROPERTY(QString status MEMBER status CONSTANT FINAL)
    // Invalid when the payment names no end.
    Q_PROPERTY(QDateTime ends READ endsOrInvalid CONSTANT FINAL)

public:
    // Unique only within one response: a payment may have another id after the list is fetched
    // again.
    int id = 0;
    QDateTime date;
    QString plan;
    QString what;
    bool yearly = false;
    qint64 amount = 0;
    QString status;
    // Kept optional so that C++ can tell "no end" from a date; QML sees an invalid date instead.
    std::optional<QDateTime> ends;

    QDateTime endsOrInvalid() const { return ends.value_or(QDateTime()); }
    friend bool operator==(const AccountPayment &, const AccountPayment &) = default;
};

Q_DECLARE_METATYPE(AccountPayment)
