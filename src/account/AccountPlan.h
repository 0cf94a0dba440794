/*
 * Holds one plan on sale as a plain value for C++ and QML, with defaults that are usable as they
 * stand.
 */
#pragma once

#include <QMetaType>
#include <QString>

// A plan on sale; `path` is the website page where it is bought.
class AccountPlan
{
    Q_GADGET
    Q_PROPERTY(QString code MEMBER code CONSTANT FINAL)
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString description MEMBER description CONSTANT FINAL)
    Q_PROPERTY(qint64 monthly MEMBER monthly CONSTANT FINAL)
    Q_PROPERTY(qint64 yearly MEMBER yearly CONSTANT FINAL)
    Q_PROPERTY(qint64 yearlyDiscount MEMBER yearlyDiscount CONSTANT FINAL)
    Q_PROPERTY(bool current MEMBER current CONSTANT FINAL)
    Q_PROPERTY(QString path MEMBER path CONSTANT FINAL)

public:
    QString code;
    QString name;
    QString description;
    // 64-bit whole numbers, like the payment amounts, so prices are compared without rounding.
    qint64 monthly = 0;
    qint64 yearly = 0;
    qint64 yearlyDiscount = 0;
    bool current = false;
    // The default also serves as the fallback when a plan is read from JSON, so changing it
    // changes where plans without a path lead.
    QString path = QStringLiteral("/dashboard");

    friend bool operator==(const AccountPlan &, const AccountPlan &) = default;
};

Q_DECLARE_METATYPE(AccountPlan)
