#pragma once

#include <QObject>
#include <QString>

// The process-wide in-process notifications about the account session:
// "MorvantaSignedIn" (with how the sign-in completed, "link" after the e-mail
// link, empty otherwise) and "MorvantaSignedOut". Posted without a sender;
// observers connect with themselves as the context object.
class Notifications : public QObject
{
    Q_OBJECT

public:
    static constexpr auto signedInName = "MorvantaSignedIn";
    static constexpr auto signedOutName = "MorvantaSignedOut";

    static Notifications &instance();

    static void postSignedIn(const QString &via = {});
    static void postSignedOut();

signals:
    void signedIn(const QString &via);
    void signedOut();

private:
    Notifications() = default;
};
