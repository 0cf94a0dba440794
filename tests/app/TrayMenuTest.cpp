/*
 * Launches the application through the fixture and compares the tray's rows, check marks, status
 * line and icon with the state behind them. A test usually prepares settings, bundle or platform,
 * calls launch(), then triggers menu actions directly instead of clicking. Results that hang on a
 * backend check are awaited in the event loop, and the menu's opening signal is sent by hand where
 * rows must catch up with a changed state. One test also takes over the process's standard error
 * to read the log.
 */
#include "CoordinatorFixture.h"

#include "Bundle.h"
#include "Config.h"
#include "QtPrinters.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <cstdio>
#include <unistd.h>

namespace {

class TrayMenuTest : public CoordinatorFixture
{
protected:
    // The rows as a user would read them from top to bottom, with "--" for a separator so that the
    // grouping is compared too.
    QStringList visibleTitles()
    {
        // Sends QMenu's opening signal without opening the menu, so rows refreshed on opening are
        // current before they are read.
        tray().menu()->aboutToShow();
        QStringList titles;
        for (QAction *action : tray().menu()->actions()) {
            // actions() also returns hidden actions, so they are left out here.
            if (action->isVisible())
                titles << (action->isSeparator() ? QStringLiteral("--") : action->text());
        }
        return titles;
    }
};

TEST_F(TrayMenuTest, TheMenuInOrder)
{
    settings.setBundle({{QString::fromLatin1(Bundle::versionKey), QStringLiteral("1.4.2")}});
    // Set before launch(): the expected list has the row that asks for the Accessibility
    // permission.
    platform.trust().trusted = false;
    launch();
    QStringList expected{
        QStringLiteral("Varnelo 1.4.2"),
        QStringLiteral("Check for Updates\u2026"),
        QStringLiteral("Open Varnelo   (Ctrl Ctrl)"),
        QStringLiteral("AI:"),
        QStringLiteral("Office server (Ollama)"),
        QStringLiteral("Gemini 3.5 Flash Lite"),
        QStringLiteral("Gemini 3.8 Flash"),
        QStringLiteral("Grok"),
        QStringLiteral("Varnelo Cloud"),
        QStringLiteral("Server: check korchi\u2026"),
        QStringLiteral("--"),
        QStringLiteral("Settings\u2026"),
        QStringLiteral("How to Use Varnelo"),
        QStringLiteral("Launch at Login"),
        QStringLiteral("\u26A0\uFE0E Grant Accessibility permission\u2026"),
        QStringLiteral("--"),
        QStringLiteral("Quit"),
    };
    // The choice rows start at index 4, after the version, update, open and "AI:" rows (0 to 3). A
    // row added above them must move that 4 too.
    QStringList titles = visibleTitles();
    // The choice rows carry Config's labels, whatever they are.
    for (int i = 0; i < Config::choices().size(); ++i)
        titles[4 + i] = expected[4 + i] = Config::choiceLabel(Config::choices()[i].provider,
                                                              Config::choices()[i].geminiModel);
    EXPECT_EQ(titles, expected);
    // These three rows only inform; a disabled action cannot be triggered by a click.
    EXPECT_FALSE(tray().versionItem->isEnabled());
    EXPECT_FALSE(tray().modelItem->isEnabled());
    EXPECT_FALSE(tray().serverItem->isEnabled());
}

TEST_F(TrayMenuTest, WithoutAVersionTheFirstLineSaysSo)
{
    // An empty bundle has no version key, so "?" stands where a number such as 1.4.2 would.
    settings.setBundle({});
    launch();
    EXPECT_EQ(tray().versionItem->text(), QStringLiteral("Varnelo ?"));
}

TEST_F(TrayMenuTest, ChoosingABackendMovesTheCheckMarkAndChecksAgain)
{
    launch();
    const QList<Config::Choice> &choices = Config::choices();
    // Row i of choiceItems belongs to entry i of Config::choices(). The test stops here if the
    // sizes differ, because the loop below indexes both.
    ASSERT_EQ(tray().choiceItems.size(), choices.size());
    tray().menu()->aboutToShow();
    EXPECT_TRUE(tray().choiceItems[0]->isChecked());

    // Gemini without a key cannot be reached: the status line and the icon say so.
    const int gemini = 1;
    // Guards the fixed index: if the choices were reordered, the Gemini texts below would be
    // compared with another backend.
    ASSERT_EQ(choices[gemini].provider, Config::Provider::gemini);
    tray().choiceItems[gemini]->trigger();
    EXPECT_EQ(Config::currentProvider(), Config::Provider::gemini);
    for (int i = 0; i < choices.size(); ++i)
        EXPECT_EQ(tray().choiceItems[i]->isChecked(), i == gemini) << i;
    // The check finishes in the event loop. The text and serverOnline() are read as soon as the
    // face turns, so they must have changed by then as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray().face() == TrayItem::Face::warning; }, 5000));
    EXPECT_EQ(tray().serverItem->text(), QStringLiteral("\u25CB Gemini: not connected"));
    EXPECT_EQ(vm().serverOnline(), false);
}

TEST_F(TrayMenuTest, AChoiceTheSettingsCannotKeepIsSaidBesideTheTray)
{
    launch();
    EXPECT_EQ(tray().notice(), QString());
    // Broken only after launch(), so the notice can come from nothing but the choice made next.
    settings.breakFile();
    tray().choiceItems[1]->trigger();
    EXPECT_EQ(tray().notice(), settings.brokenFileSentence());
    settings.mendFile();
    EXPECT_EQ(Config::currentProvider(), Config::Provider::ollama);
    // Triggering a checkable action can move its mark by itself, so the opening signal is sent
    // again before the marks are compared with the choice that was kept.
    tray().menu()->aboutToShow();
    EXPECT_TRUE(tray().choiceItems[0]->isChecked());
    EXPECT_FALSE(tray().choiceItems[1]->isChecked());
}

TEST_F(TrayMenuTest, AnAccountAddressTheSettingsCannotKeepAtStartIsSaidBesideTheTray)
{
    settings.setBundle({{QString::fromLatin1(Bundle::cloudURLKey), server.url(QStringLiteral("/svc")).toString()}});
    // Broken before launch() this time, so it is the write made during the start that fails.
    settings.breakFile();
    launch();
    EXPECT_EQ(tray().notice(), settings.brokenFileSentence());
    settings.mendFile();
    EXPECT_FALSE(settings.store().contains(Config::Key::adoptedCloudURL)); // tried again next start
}

TEST_F(TrayMenuTest, TheStatusLineFollowsTheBackend)
{
    launch();
    // Reaching "ready" first is required: otherwise the warning expected after the stop could be
    // there from the beginning.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return tray().serverItem->text() == QStringLiteral("\u25CF Office server: ready"); }, 5000))
        << tray().serverItem->text().toStdString();
    EXPECT_EQ(tray().face(), TrayItem::Face::mark);
    EXPECT_EQ(vm().serverOnline(), true);
    EXPECT_TRUE(delegate->isStatusTimerActive());

    server.stop();
    // Asks for a check directly instead of waiting for the status timer to fire.
    delegate->refreshStatus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray().face() == TrayItem::Face::warning; }, 5000));
    EXPECT_EQ(tray().serverItem->text(), QStringLiteral("\u25CB Office server: not connected"));
    EXPECT_EQ(vm().serverOnline(), false);
}

// Captures what the program writes to standard error meanwhile.
class StderrCapture
{
public:
    // Works on descriptor 2 rather than on the stream, so text is caught whichever way the process
    // writes to it.
    StderrCapture()
    {
        // Text buffered earlier must go to the old target, not into the captured file.
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    // Gives standard error back even if a test never calls text(); after text() this does nothing.
    ~StderrCapture() { restore(); }
    QString text()
    {
        // The duplicated descriptor shares its file offset with m_file, so writing has to end
        // before rewind() moves that offset.
        restore();
        std::rewind(m_file);
        QByteArray bytes;
        char buffer[512];
        size_t n = 0;
        // Reads in blocks until nothing is left: 1200 bytes come as 512, 512 and 176, then 0 ends
        // the loop.
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, qsizetype(n));
        return QString::fromLocal8Bit(bytes);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file, or the last buffered text would miss
        // the capture.
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    // The old standard error, and also the flag for restore(): -1 means there is nothing to put
    // back.
    int m_saved = -1;
    std::FILE *m_file = nullptr;
};

TEST_F(TrayMenuTest, LaunchAtLogin)
{
    launch();
    tray().menu()->aboutToShow();
    EXPECT_FALSE(tray().loginItem->isChecked());
    tray().loginItem->trigger();
    EXPECT_EQ(platform.loginItem().state, LoginItem::Status::enabled);
    EXPECT_TRUE(tray().loginItem->isChecked());
    tray().loginItem->trigger();
    EXPECT_EQ(platform.loginItem().state, LoginItem::Status::notRegistered);
    EXPECT_FALSE(tray().loginItem->isChecked());

    // A refusal goes to the log, and the check mark shows the real state.
    platform.loginItem().refusal = QStringLiteral("The autostart folder is read-only.");
    // Starts just before the trigger, because the whole captured text is compared and earlier
    // output would spoil it.
    StderrCapture log;
    tray().loginItem->trigger();
    EXPECT_EQ(log.text(), QStringLiteral("Login item error: The autostart folder is read-only.\n"));
    EXPECT_FALSE(tray().loginItem->isChecked());

    // A desktop without login items does not offer one.
    platform.loginItem().state = LoginItem::Status::unsupported;
    // The state was changed behind the menu, so visibility is read only after the opening signal.
    tray().menu()->aboutToShow();
    EXPECT_FALSE(tray().loginItem->isVisible());
}

TEST_F(TrayMenuTest, MenuItemsOpenTheirWindows)
{
    launch();
    tray().helpItem->trigger();
    // Stops the test before title() would be called through a null window.
    ASSERT_TRUE(delegate->settingsWindow());
    EXPECT_EQ(delegate->settingsWindow()->title(), QStringLiteral("Help"));
    tray().settingsItem->trigger();
    EXPECT_EQ(delegate->settingsWindow()->title(), QStringLiteral("AI"));
    tray().openItem->trigger();
    EXPECT_TRUE(panel->isVisible());
    platform.trust().trusted = false;
    tray().axItem->trigger();
    EXPECT_EQ(platform.trust().paneOpenings, 1);
    // A spy records only what is emitted after its creation, so it comes before the trigger. The
    // count is read without waiting, so terminated must be emitted within trigger().
    QSignalSpy terminated(delegate.get(), &AppDelegate::terminated);
    tray().quitItem->trigger();
    EXPECT_EQ(terminated.count(), 1);
}

} // namespace
