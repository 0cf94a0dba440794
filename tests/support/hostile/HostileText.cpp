/*
 * Builds image markup and bold text that share one name.
 */
#include "HostileText.h"

QString HostileText::withImage(const QString &server, const QString &name)
{
    return QStringLiteral("<img src=\"%1/x-%2.png\"><b>%2</b>").arg(server, name);
}
