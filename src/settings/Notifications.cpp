/*
 * Emits sign-in and sign-out signals from one shared object, created on first use.
 */
#include "Notifications.h"

Notifications &Notifications::instance()
{
    static Notifications notifications;
    return notifications;
}

void Notifications::postSignedIn(const QString &via)
{
    emit instance().signedIn(via);
}

void Notifications::postSignedOut()
{
    emit instance().signedOut();
}
