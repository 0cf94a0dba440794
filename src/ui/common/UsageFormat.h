#pragma once

#include "AccountLimit.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The usage descriptions for the QML views (UsageRing, UsageBar), read from
// an account limit at the moment of the call.
class UsageFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "normal", "high" or "critical".
    Q_INVOKABLE QString level(const QVariant &value) const;
    Q_INVOKABLE QString ringHelp(const QString &title, const QVariant &value) const;
    Q_INVOKABLE QString percentText(const QVariant &value) const;
    Q_INVOKABLE QString resetText(const QVariant &value) const;
    Q_INVOKABLE double fillWidth(double trackWidth, const QVariant &value) const;
};
