/*
 * Redirects the XDG base folders through process-wide environment variables, so it must run before
 * those paths are looked up.
 */
#include "TestHome.h"

#include <QTemporaryDir>

void useTestHome(const QTemporaryDir &home)
{
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
}
