/*
 * Loads each icon once, on its first call, and hands out shared copies afterwards.
 */
#include "TrayIcons.h"

namespace TrayIcons {

QIcon mark()
{
    static const QIcon icon(QStringLiteral(":/varnelo/icons/varnelo-mark.svg"));
    return icon;
}

QIcon warning()
{
    static const QIcon icon(QStringLiteral(":/varnelo/icons/varnelo-warning.svg"));
    return icon;
}

} // namespace TrayIcons
