// The smaller platform pieces in a real X11 session: the factory's choice,
// the session report, screens, the identity of the computer and the login
// item.
#include "AccessibilityPermission.h"
#include "Desktop.h"
#include "HostSystemInfo.h"
#include "LoginItem.h"
#include "PermissionModel.h"
#include "Screens.h"
#include "SelectionGrabber.h"
#include "SessionFixture.h"
#include "SessionReport.h"
#include "Subject.h"
#include "Trust.h"
#include "X11Platform.h"
#include "XdgLoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

using PlatformE2E = SessionFixture;

// Needs a live X11 session with an editor in front: the report is compared with that editor's
// process id, and the focus context with the text it was started with selected.
TEST_F(PlatformE2E, FactoryPicksX11AndReportsTheSession)
{
    // The factory hands out the Platform interface, so the cast is what proves which
    // implementation was picked. It is an assertion because the rest of the test means nothing on
    // another platform.
    ASSERT_NE(dynamic_cast<X11Platform *>(&platform()), nullptr);
    EXPECT_TRUE(platform().trust().isProcessTrusted());
    EXPECT_TRUE(platform().trust().canPostEvents());

    auto editor = Subject::editor(QStringLiteral("Diagnose"), QStringLiteral("Some words"),
                                  {QStringLiteral("--select"), QStringLiteral("0,4")});
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());
    const SessionReport report = SessionReport::describe(platform());
    EXPECT_EQ(report.sessionKind, QStringLiteral("x11"));
    EXPECT_TRUE(report.permitted);
    EXPECT_TRUE(report.unavailableReason.isEmpty());
    // Has to stop the test when empty, since the next line dereferences the optional.
    ASSERT_TRUE(report.frontmost.has_value());
    EXPECT_EQ(report.frontmost->processId, editor->pid());
    EXPECT_TRUE(report.toText().contains(QStringLiteral("session: x11")));

    // What `diagnose` adds on top: the focus context.
    SelectionGrabber grabber(platform());
    // Lives outside the lambda because each poll overwrites it. The wait ends at the first capture
    // whose selection is "Some", or fails after 10 s.
    FocusContext context;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        context = grabber.capture();
        return context.selectedText == QStringLiteral("Some");
    }, 10000));
}

// What a person troubleshooting sees: the real varnelo executable reporting
// the editor in front, its selection and its caret.
TEST_F(PlatformE2E, DiagnoseReportsTheFocusedSelection)
{
    // The numbers are a start and an end offset, not a length: in the ten characters of "Some
    // words", 5,10 covers "words".
    auto editor = Subject::editor(QStringLiteral("Diagnose"), QStringLiteral("Some words"),
                                  {QStringLiteral("--select"), QStringLiteral("5,10")});
    ASSERT_TRUE(editor->waitForWindow());
    ASSERT_TRUE(editor->activate());

    QJsonObject json;
    // Every attempt starts a new process, because one run reports a single moment and may come
    // before the selection can be read. A run that fails or shows other text counts as "not yet",
    // and the attempts go on for up to 20 s.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QProcess varnelo;
        varnelo.start(QStringLiteral(VARNELO_EXECUTABLE), {QStringLiteral("diagnose"), QStringLiteral("--json")});
        // Waiting through qWaitFor keeps this process's event loop turning while the child runs,
        // and QProcess learns of the exit that way. The exit code is looked at second because it
        // means nothing until the process has ended.
        if (!QTest::qWaitFor([&] { return varnelo.state() == QProcess::NotRunning; }, 15000) || varnelo.exitCode() != 0)
            return false;
        json = QJsonDocument::fromJson(varnelo.readAllStandardOutput()).object();
        return json.value(QStringLiteral("selectedText")).toString() == QStringLiteral("words");
    }, 20000));
    EXPECT_EQ(json.value(QStringLiteral("session")).toString(), QStringLiteral("x11"));
    EXPECT_TRUE(json.value(QStringLiteral("permitted")).toBool());
    EXPECT_EQ(json.value(QStringLiteral("app")).toObject().value(QStringLiteral("pid")).toInt(), editor->pid());
    EXPECT_TRUE(json.value(QStringLiteral("selectionEditable")).toBool());
    // A missing caretRect turns into an empty object whose width and height read as 0, so the two
    // checks below fail in that case as well.
    const QJsonObject caret = json.value(QStringLiteral("caretRect")).toObject();
    EXPECT_GT(caret.value(QStringLiteral("width")).toDouble(), 0);
    EXPECT_GT(caret.value(QStringLiteral("height")).toDouble(), 0);
    EXPECT_FALSE(json.value(QStringLiteral("copyFallback")).toBool());
}

// An X11 session whose D-Bus is gone: nothing can be read, and Varnelo
// says so instead of ending.
TEST_F(PlatformE2E, WithoutTheAccessibilityBusNothingIsReadAndNothingCrashes)
{
    QProcess varnelo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An address that leads nowhere is set instead of removing the variable, because D-Bus clients
    // fall back to a default bus address when it is unset. DISPLAY stays as it was, so the session
    // still counts as X11.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/varnelo-bus"));
    // This variable can name the accessibility bus directly, which would let the child reach it
    // without asking the session bus.
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    varnelo.setProcessEnvironment(env);
    varnelo.start(QStringLiteral(VARNELO_EXECUTABLE), {QStringLiteral("diagnose"), QStringLiteral("--json")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return varnelo.state() == QProcess::NotRunning; }, 15000));
    // Tells a crash from an ordinary end; the exit code below has a meaning for an ordinary end
    // alone.
    EXPECT_EQ(varnelo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(varnelo.exitCode(), 0);
    const QJsonObject json = QJsonDocument::fromJson(varnelo.readAllStandardOutput()).object();
    EXPECT_EQ(json.value(QStringLiteral("session")).toString(), QStringLiteral("x11"));
    EXPECT_FALSE(json.value(QStringLiteral("permitted")).toBool());
    // The key has to be present with a JSON null: a missing key gives an undefined value, for
    // which isNull() is false.
    EXPECT_TRUE(json.value(QStringLiteral("selectedText")).isNull());
    // Without a bus no keyring answers either.
    EXPECT_EQ(json.value(QStringLiteral("secrets")).toString(),
              QStringLiteral("kept in the settings file, readable by you alone: no keyring answered"));
}

// The permission window on this desktop says what its buttons do here: the
// default one turns the accessibility support on and opens the desktop's
// accessibility settings; there is no permission entry to reset.
TEST_F(PlatformE2E, PermissionWindowSpeaksOfThisDesktop)
{
    AccessibilityPermission permission(platform(), false);
    PermissionModel model(permission);
    EXPECT_EQ(model.title(), QStringLiteral("Varnelo needs permission"));
    EXPECT_EQ(model.heading(), QStringLiteral("Turn on accessibility support"));
    EXPECT_EQ(model.message(),
              QStringLiteral("Varnelo needs the desktop's accessibility support to read the text you select in other "
                             "apps and to paste your text into them when you press Use. Turn On Accessibility "
                             "switches it on and opens the desktop's accessibility settings, where the desktop has "
                             "them. Then come back and press Use again."));
    EXPECT_EQ(model.hint(), QStringLiteral("Already on and Varnelo still asks? Restart the apps that were open before "
                                           "it was turned on; if it still asks, log out and back in."));
    EXPECT_EQ(model.quitLabel(), QStringLiteral("Quit Varnelo"));
    EXPECT_EQ(model.resetLabel(), QString());
    EXPECT_EQ(model.openSettingsLabel(), QStringLiteral("Turn On Accessibility"));
    // The reset label is left out because it was just found to be empty. The phrases belong to
    // another system's settings and would send the user looking for something this desktop does
    // not have.
    for (const QString &text : {model.title(), model.heading(), model.message(), model.hint(), model.openSettingsLabel()}) {
        for (const char *elsewhere : {"System Settings", "Reset Permission", "Privacy & Security", "turn Varnelo on"})
            EXPECT_FALSE(text.contains(QLatin1String(elsewhere))) << text.toStdString();
    }

    // A desktop with accessibility settings: the default button opens them.
    QTemporaryDir bin;
    const QString opened = bin.filePath(QStringLiteral("opened"));
    {
        // A small script under the settings program's name records the arguments it is started
        // with in the file `opened`.
        QFile settingsApp(bin.filePath(QStringLiteral("gnome-control-center")));
        ASSERT_TRUE(settingsApp.open(QIODevice::WriteOnly));
        settingsApp.write("#!/bin/sh\necho \"$@\" > '" + opened.toUtf8() + "'\n");
        // Closed before it is run, because Linux refuses to execute a file that is still open for
        // writing.
        settingsApp.close();
        // A newly written file is not executable, and a search through PATH passes over such
        // files.
        settingsApp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes first so that it wins over an installed settings program; the old
    // entries stay behind it for everything else.
    qputenv("PATH", bin.path().toUtf8() + ':' + path);
    // Shown first so that the isVisible() check below proves that openSettings() closed the
    // window.
    model.show();
    model.openSettings();
    // Put back as soon as the call returns and before the next assertion can end the test. The
    // script is therefore found only if the lookup happens inside openSettings().
    qputenv("PATH", path);
    EXPECT_FALSE(model.isVisible());
    // Waits for content and not just for the file: the shell creates `opened` for the redirection
    // before echo writes to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(opened).size() > 0; }, 5000));
    QFile arguments(opened);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll().trimmed(), "universal-access");
    EXPECT_TRUE(platform().trust().isProcessTrusted());
}

// One change to the environment and the session kind that should be reported under it.
struct SessionCase
{
    const char *name;
    const char *variable;
    // Null means the variable is unset, which is not the same as setting it to an empty value.
    QByteArray value;
    QString kind;
};

class SessionKindE2E : public SessionFixture, public ::testing::WithParamInterface<SessionCase>
{
};

// Changes this process's own environment, creates a second platform under it and leaves the
// fixture's platform alone. The X11 factory has to refuse with null, while the general one still
// has to return a usable object that explains why nothing is permitted.
TEST_P(SessionKindE2E, WithoutX11TheFeaturesAreOffAndSaidSo)
{
    const SessionCase &sessionCase = GetParam();
    const QByteArray saved = qgetenv(sessionCase.variable);
    // Kept beside the saved value so that a variable that was unset before is removed again and
    // not left behind as an empty one.
    const bool wasSet = qEnvironmentVariableIsSet(sessionCase.variable);
    if (sessionCase.value.isNull())
        qunsetenv(sessionCase.variable);
    else
        qputenv(sessionCase.variable, sessionCase.value);

    EXPECT_EQ(createX11Platform(), nullptr);
    auto fallback = Platform::create();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(dynamic_cast<X11Platform *>(fallback.get()), nullptr);
    EXPECT_FALSE(fallback->trust().isProcessTrusted());
    const SessionReport report = SessionReport::describe(*fallback);
    EXPECT_EQ(report.sessionKind, sessionCase.kind);
    EXPECT_FALSE(report.permitted);
    EXPECT_FALSE(report.unavailableReason.isEmpty());

    if (wasSet)
        qputenv(sessionCase.variable, saved);
    else
        qunsetenv(sessionCase.variable);
}

// In the "wayland" case DISPLAY is left as the session set it, so WAYLAND_DISPLAY has to outweigh
// a reachable X server. In "noDisplay" the null value unsets DISPLAY and the kind becomes "none".
INSTANTIATE_TEST_SUITE_P(Sessions, SessionKindE2E,
                         ::testing::Values(SessionCase{"wayland", "WAYLAND_DISPLAY", "wayland-0", "wayland"},
                                           SessionCase{"noDisplay", "DISPLAY", QByteArray(), "none"}),
                         [](const ::testing::TestParamInfo<SessionCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return std::string(info.param.name);
                         });

// The platform's y axis runs upwards from the bottom edge, while Qt and xdotool count downwards
// from the top.
TEST_F(PlatformE2E, ScreensCountFromTheBottomLeftOfThePrimaryDisplay)
{
    const auto screens = platform().screens().screens();
    ASSERT_EQ(screens.size(), 1);
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screens.first().frame, QRectF(0, 0, geometry.width(), geometry.height()));

    Desktop::xdotool({QStringLiteral("mousemove"), QStringLiteral("100"), QStringLiteral("50")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // With a screen 800 high, xdotool's y of 50 from the top becomes 750 from the bottom; x
        // stays 100. The numbers compare directly at a device pixel ratio of 1.
        return platform().screens().mouseLocation() == QPointF(100, geometry.height() - 50);
    }, 3000));
}

struct MachineIdCase
{
    const char *name;
    QList<QByteArray> files; // contents; a null entry is a missing file
    // Empty when none of the files yields an identifier.
    std::optional<QString> expected;
};

// Works on temporary files alone, so it does without the session fixture.
class MachineIdTest : public ::testing::TestWithParam<MachineIdCase>
{
};

TEST_P(MachineIdTest, ReadsTheFirstReadableIdentifier)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int index = 0; index < GetParam().files.size(); ++index) {
        const QString path = dir.filePath(QString::number(index));
        // Added before the null check, so a missing file still takes its place in the list and
        // HostSystemInfo has to get past it.
        paths << path;
        if (GetParam().files.at(index).isNull())
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when it goes out of scope at the end of this pass,
        // before the identifiers are read below.
        file.write(GetParam().files.at(index));
    }
    EXPECT_EQ(HostSystemInfo(paths).hardwareUUID(), GetParam().expected);
}

// The line end is not part of the identifier: "0123abcd\n" gives "0123abcd". In "emptyFirst" the
// first file exists but holds just a line end, so nothing is left of it and the second file's
// "ffff" is used.
INSTANTIATE_TEST_SUITE_P(
    Files, MachineIdTest,
    ::testing::Values(MachineIdCase{"first", {"0123abcd\n", "ffff\n"}, QStringLiteral("0123abcd")},
                      MachineIdCase{"fallback", {QByteArray(), "ffff\n"}, QStringLiteral("ffff")},
                      MachineIdCase{"emptyFirst", {"\n", "ffff"}, QStringLiteral("ffff")},
                      MachineIdCase{"neither", {QByteArray(), QByteArray()}, std::nullopt}),
    [](const ::testing::TestParamInfo<MachineIdCase> &info) { return std::string(info.param.name); });

// Follows one entry from not registered to enabled and back, in a temporary folder so that the
// user's real autostart entry is not touched.
TEST(LoginItemTest, RegistersAndRemovesAnAutostartEntry)
{
    QTemporaryDir dir;
    // The autostart folder does not exist yet, so registering has to create it along with the
    // entry.
    const QString entry = dir.filePath(QStringLiteral("autostart/varnelo.desktop"));
    XdgLoginItem item(entry, QStringLiteral("/bin/true"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    // An empty result means success; otherwise it would hold an error.
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"/bin/true\""));
    file.close();
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    // Registering succeeds although the program does not exist; it is status() that notices and
    // answers notFound. The entry path is free again because the first item was unregistered
    // above.
    XdgLoginItem gone(entry, dir.filePath(QStringLiteral("no such program")));
    EXPECT_EQ(gone.registerItem(), std::nullopt);
    EXPECT_EQ(gone.status(), LoginItem::Status::notFound);

    // The default entry is the user's autostart entry.
    EXPECT_TRUE(XdgLoginItem().entryPath().endsWith(QStringLiteral("/autostart/varnelo.desktop")));
}

} // namespace
