#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QString settingsPath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("conf/varnelo/settings.json"));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(SettingsStore, KeepsEachTypeAndSurvivesARestart)
{
    QTemporaryDir dir;
    {
        SettingsStore store(settingsPath(dir));
        EXPECT_TRUE(store.setString(QStringLiteral("s"), QStringLiteral("bāṅlā ভাষা")));
        EXPECT_TRUE(store.setBoolean(QStringLiteral("b"), false));
        EXPECT_TRUE(store.setInteger(QStringLiteral("i"), 3));
        EXPECT_TRUE(store.setStringArray(QStringLiteral("a"), {QStringLiteral("en"), QStringLiteral("bn")}));
    }
    SettingsStore reopened(settingsPath(dir));
    EXPECT_EQ(reopened.string(QStringLiteral("s")), QStringLiteral("bāṅlā ভাষা"));
    EXPECT_EQ(reopened.boolean(QStringLiteral("b")), false);
    EXPECT_EQ(reopened.integer(QStringLiteral("i")), 3);
    EXPECT_EQ(reopened.stringArray(QStringLiteral("a")), (QStringList{QStringLiteral("en"), QStringLiteral("bn")}));
}

TEST(SettingsStore, AValueOfAnotherTypeCountsAsAbsent)
{
    QTemporaryDir dir;
    writeFile(settingsPath(dir), R"({"s": 5, "b": "true", "i": 2.5, "a": ["en", 3], "n": null})");
    SettingsStore store(settingsPath(dir));
    EXPECT_EQ(store.string(QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(store.integer(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(store.stringArray(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(store.string(QStringLiteral("n")), std::nullopt);
    EXPECT_EQ(store.integer(QStringLiteral("s")), 5);
}

TEST(SettingsStore, FileAndFolderAreTheUsersAlone)
{
    QTemporaryDir dir;
    SettingsStore store(settingsPath(dir));
    store.setString(QStringLiteral("accountToken"), QStringLiteral("secret"));
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(settingsPath(dir)).constData(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(settingsPath(dir)).absolutePath()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST(SettingsStore, SeesWhatAnotherProcessWrote)
{
    QTemporaryDir dir;
    SettingsStore mine(settingsPath(dir));
    mine.setString(QStringLiteral("model"), QStringLiteral("a"));
    SettingsStore theirs(settingsPath(dir));
    theirs.setString(QStringLiteral("model"), QStringLiteral("another model"));
    EXPECT_EQ(mine.string(QStringLiteral("model")), QStringLiteral("another model"));
    theirs.remove(QStringLiteral("model"));
    EXPECT_EQ(mine.string(QStringLiteral("model")), std::nullopt);
}

TEST(SettingsStore, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    writeFile(settingsPath(dir), "{ this is not json");
    SettingsStore store(settingsPath(dir));
    EXPECT_EQ(store.string(QStringLiteral("model")), std::nullopt);
    store.setString(QStringLiteral("model"), QStringLiteral("m"));
    EXPECT_EQ(readFile(settingsPath(dir) + QStringLiteral(".unreadable")), QByteArray("{ this is not json"));
    EXPECT_EQ(SettingsStore(settingsPath(dir)).string(QStringLiteral("model")), QStringLiteral("m"));
}

TEST(SettingsStore, AWriterKilledMidWriteNeverLeavesABrokenFile)
{
    QTemporaryDir dir;
    SettingsStore(settingsPath(dir)).setString(QStringLiteral("model"), QStringLiteral("first"));

    for (int round = 0; round < 5; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Rewrite a large settings file as fast as possible until killed.
            SettingsStore store(settingsPath(dir));
            const QString big(200000, QLatin1Char('x'));
            for (int i = 0;; ++i)
                store.setString(QStringLiteral("big"), big + QString::number(i));
        }
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        const QJsonDocument doc = QJsonDocument::fromJson(readFile(settingsPath(dir)));
        ASSERT_TRUE(doc.isObject()) << "round " << round;
        EXPECT_EQ(doc.object().value(QStringLiteral("model")).toString(), QStringLiteral("first"));
    }
}
