/*
 * Checks SettingsStore against real files in temporary folders: value types, access modes,
 * competing writers, a writer killed midway, and files that can't be read or saved. Small helpers
 * write and read the file behind the store's back, so a test can set up what the store finds and
 * inspect the bytes it leaves. Tests that need another user or process fork a child. A failed
 * expectation inside a child would not count in the parent, so children answer through a pipe or
 * their exit status, and they must end by _exit or a signal, or they would go on to run the
 * parent's remaining tests.
 */
#include "QtPrinters.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <ftw.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// Stays outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// beside SettingsError itself.
void PrintTo(const SettingsError &error, std::ostream *os)
{
    *os << error.description().toStdString();
}

namespace {

QString settingsPath(const QTemporaryDir &dir)
{
    // Neither parent folder exists in a fresh temporary folder, so a first write through the store
    // has to create both.
    return dir.filePath(QStringLiteral("conf/varnelo/settings.json"));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both give empty bytes; neither parses as a JSON object.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE returns from the enclosing function, which must therefore return void; a failure
    // here ends this helper, not the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString describe(const std::optional<SettingsError> &error)
{
    return error ? error->description() : QStringLiteral("no error");
}

// Runs `body` in a child process of an ordinary user and returns what it
// reports ("" when all was as expected). Permissions do not stop root, so a
// test run as root gives the folder to "nobody" and becomes that user first.
std::string asOrdinaryUser(const QTemporaryDir &dir, const std::function<std::string()> &body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        close(pipeFds[0]);
        std::string report;
        if (geteuid() == 0) {
            constexpr uid_t nobody = 65534;
            const auto handOver = [](const char *path, const struct stat *, int, struct FTW *) {
                // lchown together with FTW_PHYS changes a link itself and never its target, so
                // nothing outside the folder changes owner. A nonzero result stops the walk and
                // becomes the result of nftw.
                return lchown(path, nobody, nobody);
            };
            // The order matters: the folder is handed over while still root, and the groups go
            // before setuid, after which the process may no longer change them. Emptying the
            // supplementary groups removes access that root's groups might still grant.
            if (nftw(QFile::encodeName(dir.path()).constData(), handOver, 16, FTW_PHYS) != 0
                || setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
                report = "could not become an ordinary user";
        }
        // The body must not run with root's rights, since the permissions under test would not
        // hold it back.
        if (report.empty())
            report = body();
        if (!report.empty() && write(pipeFds[1], report.data(), report.size()) < 0)
            _exit(2);
        // _exit does not unwind the stack, so the child's copy of the caller's QTemporaryDir
        // cannot delete the folder the parent still uses.
        _exit(0);
    }
    // While the parent holds a write end too, read would never see the end of the pipe and the
    // loop below would hang.
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    ssize_t n = 0;
    // Reads to the end before waiting for the child: a report larger than the pipe's buffer would
    // otherwise block the child in write and the parent in waitpid.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashes sends no report, which would look like success without this addition.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += " (the child process failed)";
    return report;
}

} // namespace

TEST(SettingsStore, KeepsEachTypeAndSurvivesARestart)
{
    QTemporaryDir dir;
    {
        SettingsStore store(settingsPath(dir));
        EXPECT_EQ(store.setString(QStringLiteral("s"), QStringLiteral("bāṅlā ভাষা")), std::nullopt);
        EXPECT_EQ(store.setBoolean(QStringLiteral("b"), false), std::nullopt);
        EXPECT_EQ(store.setInteger(QStringLiteral("i"), 3), std::nullopt);
        EXPECT_EQ(store.setStringArray(QStringLiteral("a"), {QStringLiteral("en"), QStringLiteral("bn")}), std::nullopt);
    }
    // The first store is gone by now, so these values can come only from the file.
    SettingsStore reopened(settingsPath(dir));
    EXPECT_EQ(reopened.string(QStringLiteral("s")), QStringLiteral("bāṅlā ভাষা"));
    EXPECT_EQ(reopened.boolean(QStringLiteral("b")), false);
    EXPECT_EQ(reopened.integer(QStringLiteral("i")), 3);
    EXPECT_EQ(reopened.stringArray(QStringLiteral("a")), (QStringList{QStringLiteral("en"), QStringLiteral("bn")}));
}

TEST(SettingsStore, AValueOfAnotherTypeCountsAsAbsent)
{
    QTemporaryDir dir;
    // Near misses: 2.5 is a number but not whole, and one wrong element makes the whole array
    // absent.
    writeFile(settingsPath(dir), R"({"s": 5, "b": "true", "i": 2.5, "a": ["en", 3], "n": null})");
    SettingsStore store(settingsPath(dir));
    EXPECT_EQ(store.string(QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(store.boolean(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(store.integer(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(store.stringArray(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(store.string(QStringLiteral("n")), std::nullopt);
    // The 5 that was absent as a string is still there as an integer: the type asked for decides,
    // and the mismatch did no harm to the value.
    EXPECT_EQ(store.integer(QStringLiteral("s")), 5);
}

TEST(SettingsStore, FileAndFolderAreTheUsersAlone)
{
    QTemporaryDir dir;
    SettingsStore store(settingsPath(dir));
    store.setString(QStringLiteral("accountToken"), QStringLiteral("secret"));
    struct stat file {};
    ASSERT_EQ(stat(QFile::encodeName(settingsPath(dir)).constData(), &file), 0);
    // The mask drops the file type bits that st_mode also carries.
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
    // This store wrote "a" itself, so it must notice that the file has changed since and not
    // answer from memory.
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
    // The child never sets this key again, so each of its rewrites has to carry it over.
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
        // Waits 20, 27, 34, 41 and 48 ms in turn, so that the kill lands at different points of
        // the writing.
        usleep(20000 + round * 7000);
        kill(child, SIGKILL);
        // Once the child is reaped, nothing can write while the file is checked.
        waitpid(child, nullptr, 0);

        const QJsonDocument doc = QJsonDocument::fromJson(readFile(settingsPath(dir)));
        ASSERT_TRUE(doc.isObject()) << "round " << round;
        EXPECT_EQ(doc.object().value(QStringLiteral("model")).toString(), QStringLiteral("first"));
    }
}

TEST(SettingsStore, AWriteThatCannotBeSavedIsReportedAndChangesNothing)
{
    // A folder where the settings file belongs.
    QTemporaryDir dir;
    QDir().mkpath(settingsPath(dir));
    SettingsStore store(settingsPath(dir));
    const auto error = store.setString(QStringLiteral("model"), QStringLiteral("m"));
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->kind(), SettingsError::Kind::unreadable);
    EXPECT_EQ(error->description(), QStringLiteral("The settings file %1 could not be read (a folder stands in its "
                                                   "place), so it was left as it is and nothing was saved.")
                                        .arg(settingsPath(dir)));
    EXPECT_EQ(store.string(QStringLiteral("model")), std::nullopt);
    EXPECT_TRUE(QFileInfo(settingsPath(dir)).isDir());

    // A folder the user may not write to.
    QTemporaryDir readOnly;
    writeFile(settingsPath(readOnly), R"({"model": "kept"})");
    const std::string report = asOrdinaryUser(readOnly, [&readOnly]() -> std::string {
        const QString folder = QFileInfo(settingsPath(readOnly)).absolutePath();
        // Mode 0500: the file inside can still be read, but no file can be created or renamed in
        // the folder.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        SettingsStore store(settingsPath(readOnly));
        const auto error = store.setString(QStringLiteral("model"), QStringLiteral("new"));
        if (!error || error->kind() != SettingsError::Kind::notSaved)
            return "expected a save failure, got: " + describe(error).toStdString();
        if (!error->description().startsWith(QStringLiteral("The settings could not be saved to ") + settingsPath(readOnly)))
            return "unexpected sentence: " + error->description().toStdString();
        // A failed save must not linger in memory as if it had succeeded.
        if (store.string(QStringLiteral("model")) != QStringLiteral("kept"))
            return "the store reads a value that was never saved";
        return {};
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(settingsPath(readOnly))).object().value(QStringLiteral("model")),
              QStringLiteral("kept"));
}

TEST(SettingsStore, AFileThatCannotBeReadIsNeverReplaced)
{
    QTemporaryDir dir;
    const QByteArray original = R"({"geminiKey": "AIza-mine", "model": "mine"})";
    writeFile(settingsPath(dir), original);
    const std::string report = asOrdinaryUser(dir, [&dir]() -> std::string {
        // The file may still be written, so only the failed read can keep the store from replacing
        // it.
        QFile::setPermissions(settingsPath(dir), QFileDevice::WriteOwner); // mode 0200
        SettingsStore store(settingsPath(dir));
        const auto error = store.setString(QStringLiteral("provider"), QStringLiteral("gemini"));
        const auto removed = store.remove(QStringLiteral("model"));
        // Restored before any return, so the parent can read the bytes even when it is the same
        // ordinary user.
        QFile::setPermissions(settingsPath(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!error || error->kind() != SettingsError::Kind::unreadable)
            return "expected a read failure, got: " + describe(error).toStdString();
        // Here an error is the expected result: an empty optional would mean that the removal
        // succeeded.
        return removed ? std::string() : "a removal went through";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(readFile(settingsPath(dir)), original);
}

TEST(SettingsStore, IntegersBeyondWhatTheFileHoldsExactlyAreAbsent)
{
    struct Case
    {
        const char *stored;
        std::optional<qint64> read;
    };
    // 9007199254740992 is 2^53, up to which a double holds every integer; the bound itself is
    // accepted with either sign. 9007199254740994 fits a double exactly and is absent all the
    // same, so the limit is one of range. The case with 7 must stay last, as the check after the
    // loop relies on it.
    const Case cases[] = {
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"-9223372036854775808", std::nullopt},
        {"9007199254740994", std::nullopt},
        {"9007199254740992", 9007199254740992},
        {"-9007199254740992", -9007199254740992},
        {"7", 7},
    };
    QTemporaryDir dir;
    SettingsStore store(settingsPath(dir));
    for (const Case &c : cases) {
        // Pasting the number in as text gives, for example, {"settingsTab": 7}, without a store or
        // JSON writer rounding it first.
        writeFile(settingsPath(dir), QByteArray(R"({"settingsTab": )") + c.stored + "}");
        EXPECT_EQ(SettingsStore(settingsPath(dir)).integer(QStringLiteral("settingsTab")), c.read) << c.stored;
    }

    // The refused write must leave the 7 from the last case in place.
    const auto error = store.setInteger(QStringLiteral("settingsTab"), std::numeric_limits<qint64>::max());
    ASSERT_NE(error, std::nullopt);
    EXPECT_EQ(error->kind(), SettingsError::Kind::outOfRange);
    EXPECT_EQ(store.integer(QStringLiteral("settingsTab")), 7);
}

// Both children share one file, so a writer working from a copy older than the other's last write
// would drop that key.
TEST(SettingsStore, TwoProcessesWritingDifferentKeysLoseNothing)
{
    QTemporaryDir dir;
    constexpr int writes = 100;
    pid_t children[2] = {};
    for (int who = 0; who < 2; ++who) {
        children[who] = fork();
        ASSERT_GE(children[who], 0);
        if (children[who] == 0) {
            SettingsStore store(settingsPath(dir));
            const QString prefix = who == 0 ? QStringLiteral("tray") : QStringLiteral("cli");
            for (int i = 0; i < writes; ++i) {
                // A returned error converts to true, so the first failed write ends the child with
                // status 1.
                if (store.setInteger(prefix + QString::number(i), i))
                    _exit(1);
            }
            _exit(0);
        }
    }
    // Both children must have ended before the file is read for the count.
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const QJsonObject saved = QJsonDocument::fromJson(readFile(settingsPath(dir))).object();
    // Collects the missing keys out of tray0 to tray99 and cli0 to cli99, so a failure names them
    // all at once.
    QStringList lost;
    for (const QString &prefix : {QStringLiteral("tray"), QStringLiteral("cli")}) {
        for (int i = 0; i < writes; ++i) {
            if (!saved.contains(prefix + QString::number(i)))
                lost << prefix + QString::number(i);
        }
    }
    EXPECT_EQ(lost.join(QLatin1Char(' ')), QString());
}
