// The application menu's entry that the package installs and the autostart
// entry Varnelo writes when the user asks it to start at login carry the same
// desktop entry id, so the desktop treats them as one application.
#include "XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString entryValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

TEST(LoginItemEntryTest, TheAutostartEntryHasTheMenuEntrysId)
{
    const QDir applications(QStringLiteral(VARNELO_PACKAGE_ROOT "/usr/share/applications"));
    const QStringList menuEntries = applications.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    ASSERT_EQ(menuEntries.size(), 1) << menuEntries.join(QLatin1Char(' ')).toStdString();
    const QString menuEntry = applications.filePath(menuEntries.first());

    // The test main points the configuration folder at a temporary one.
    XdgLoginItem loginItem;
    ASSERT_EQ(loginItem.registerItem(), std::nullopt);
    ASSERT_TRUE(QFileInfo::exists(loginItem.entryPath()));
    EXPECT_EQ(QFileInfo(loginItem.entryPath()).fileName(), menuEntries.first());
    EXPECT_EQ(entryValue(loginItem.entryPath(), QStringLiteral("Name")), entryValue(menuEntry, QStringLiteral("Name")));
    EXPECT_EQ(loginItem.unregisterItem(), std::nullopt);
}

} // namespace
