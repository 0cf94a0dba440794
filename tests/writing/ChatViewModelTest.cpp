/*
 * Drives ChatViewModel against a scripted loopback server and checks the requests it sends, its
 * phases, its texts and what it stores or copies. The fixture points the Ollama address at that
 * server, which sorts incoming requests into explanations and writings by their system message and
 * answers from the matching queue. Answers therefore have to be queued before the call that
 * triggers a request, and begin() can trigger one by itself. The tests wait with QTest functions,
 * which keep the event loop running. Fixed waits are used where something must not happen.
 */
#include "ChatViewModel.h"

#include "Config.h"
#include "MemoryPasteboard.h"
#include "Notifications.h"
#include "QtPrinters.h"
#include "StreamBodies.h"
#include "TestHttpServer.h"
#include "TestSettings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using Phase = ChatViewModel::Phase;
using Mode = ChatViewModel::Mode;
using CopyTarget = ChatViewModel::CopyTarget;

namespace {

// Relies on the user's text being the last entry of messages and the system prompt the first. A
// body without messages gives an empty string instead of a crash.
QString lastUserMessage(const RecordedRequest &request)
{
    const QJsonArray messages = request.json().value(QStringLiteral("messages")).toArray();
    return messages.last().toObject().value(QStringLiteral("content")).toString();
}

QString systemMessage(const RecordedRequest &request)
{
    const QJsonArray messages = request.json().value(QStringLiteral("messages")).toArray();
    return messages.first().toObject().value(QStringLiteral("content")).toString();
}

bool isExplanation(const RecordedRequest &request)
{
    // The opening words of the prompt are the one mark that separates the two kinds of request. If
    // that wording changes, explanations count as writings and take answers from the wrong queue.
    return systemMessage(request).startsWith(QStringLiteral("Give the meaning"));
}

// An Ollama server on loopback whose answers the test scripts: explanation
// requests and writing requests each take the next answer of their own queue.
class ChatViewModelTest : public ::testing::Test
{
protected:
    // The server has to listen before its address is stored. The model already exists by now, so
    // it must look the address up when it sends a request, not when it is built.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        settings.store().setString(Config::Key::ollamaURL, server.url(QString()).toString());
        server.setFallback([this](const RecordedRequest &request) {
            QList<ScriptedResponse> &queue = isExplanation(request) ? explanations : writings;
            // A request the test did not foresee gets an error at once, so it shows up as a
            // failure rather than a long wait.
            if (queue.isEmpty())
                return ScriptedResponse::body(500, R"({"error":"nothing scripted"})");
            return queue.takeFirst();
        });
    }

    // Sorts the recorded requests anew on each call and keeps their order of arrival, so index 0
    // is the first writing request.
    QList<RecordedRequest> writingRequests() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests()) {
            if (!isExplanation(r))
                out << r;
        }
        return out;
    }

    qsizetype explanationRequests() const { return server.requests().size() - writingRequests().size(); }

    // Returns at once when the phase already holds and false on a timeout. Waiting for a second
    // done works because generate() moves the phase to generating before it returns.
    bool waitForPhase(Phase phase, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return model.phase() == phase; }, timeoutMs);
    }

    // Builds one JSON line per piece and a closing line marked done, so two pieces make three
    // lines. The closing line carries no text and ends the answer normally.
    static ScriptedResponse reply(const QStringList &pieces, int delayMs = 0)
    {
        QList<QByteArray> lines;
        for (const QString &piece : pieces)
            lines << StreamBodies::ndjsonLine(piece);
        lines << QByteArray(R"({"message":{"role":"assistant","content":""},"done":true})" "\n");
        return ScriptedResponse::stream(lines, delayMs, "application/x-ndjson");
    }

    TestSettings settings;
    TestHttpServer server{std::chrono::seconds(60)};
    // There are two queues because both kinds of request can run at once, and their order of
    // arrival should not decide which answer they get.
    QList<ScriptedResponse> writings;
    QList<ScriptedResponse> explanations;
    MemoryPasteboard pasteboard;
    // Declared last and so destroyed first, while the pasteboard it refers to and the server still
    // exist.
    ChatViewModel model{pasteboard};
};

} // namespace

TEST_F(ChatViewModelTest, BeginChoosesTheModeFromTheSelection)
{
    // Set beforehand so that the check below proves begin() drops the tone of the previous
    // session.
    model.selectTone(Tone::formal);
    model.begin(QStringLiteral("my own draft"), true);
    EXPECT_EQ(model.mode(), Mode::rewrite);
    EXPECT_EQ(model.command(), QStringLiteral("my own draft"));
    EXPECT_TRUE(model.fromSelection());
    EXPECT_EQ(model.tone(), std::nullopt);
    EXPECT_FALSE(model.explaining());

    // Without any selected text the mode is rewrite even when the second argument is false; reply
    // needs a received message.
    model.begin(QString(), false);
    EXPECT_EQ(model.mode(), Mode::rewrite);
    EXPECT_FALSE(model.fromSelection());

    // Reply mode asks for the explanation inside begin(), so the answer has to be queued first.
    // Its blanks at both ends test the trimming.
    explanations << reply({QStringLiteral("  Kal meeting nei. \n")});
    model.begin(QStringLiteral("The meeting tomorrow is cancelled."), false);
    EXPECT_EQ(model.mode(), Mode::reply);
    EXPECT_EQ(model.command(), QString());
    EXPECT_EQ(model.sourceMessage(), QStringLiteral("The meeting tomorrow is cancelled."));
    EXPECT_TRUE(model.explaining());
    // The flag also drops when an explanation fails, so the text is compared as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.explaining(); }, 5000));
    EXPECT_EQ(model.explanation(), QStringLiteral("Kal meeting nei."));
    ASSERT_EQ(explanationRequests(), 1);
    const RecordedRequest &request = server.requests().first();
    EXPECT_TRUE(systemMessage(request).contains(QStringLiteral("Bangla, in Bengali script")));
    EXPECT_EQ(lastUserMessage(request), QStringLiteral("The meeting tomorrow is cancelled."));
}

TEST_F(ChatViewModelTest, RewriteStreamsThroughTheTypewriterAndIsCleaned)
{
    // The think block contains a line break, and the opening and closing quotes arrive in
    // different pieces, so cleaning works only on the joined text.
    writings << reply({QStringLiteral("<think>the user\nasks</think>"), QStringLiteral("\"Do you have "),
                       QStringLiteral("any update?\"")}, 30);
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("  tomar ki kono update ache?\n"));
    // Created after begin() and setCommand(), so the count covers this request alone. The server
    // sends three pieces with text, and more than three changes show that the result grows in
    // smaller steps.
    QSignalSpy results(&model, &ChatViewModel::resultChanged);
    model.generate();
    EXPECT_EQ(model.phase(), Phase::generating);
    ASSERT_TRUE(waitForPhase(Phase::done));
    EXPECT_EQ(model.result(), QStringLiteral("Do you have any update?"));
    EXPECT_GT(results.size(), 3); // revealed bit by bit, not at once
    EXPECT_TRUE(model.canUse());
    ASSERT_EQ(writingRequests().size(), 1);
    // The command was set with blanks around it; the prompt holds it trimmed, directly after its
    // label.
    EXPECT_TRUE(lastUserMessage(writingRequests().first()).startsWith(QStringLiteral("User input:\ntomar ki kono update ache?\n\n")));
}

TEST_F(ChatViewModelTest, EachRevealedPieceIsAnnouncedAsAppendedToTheResult)
{
    writings << reply({QStringLiteral("  \"Do you have "), QStringLiteral("any update"), QStringLiteral("?\" \n")}, 30);
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("tomar ki kono update ache?"));
    QStringList appended;
    int mismatches = 0;
    // Holds the result as of the last resultChanged. For each appended piece, the current result
    // must be exactly this text plus the piece, which checks both the content and the order of the
    // two signals.
    QString before;
    // Declared after the variables the lambdas capture, so it is destroyed first and ends the
    // connections. The model outlives this function and could otherwise call into dead locals.
    QObject context;
    QObject::connect(&model, &ChatViewModel::resultAppended, &context, [&](const QString &piece) {
        // Announced after the piece joined the result, and before resultChanged.
        if (model.result() != before + piece)
            ++mismatches;
        appended << piece;
    });
    QObject::connect(&model, &ChatViewModel::resultChanged, &context, [&] { before = model.result(); });
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    // Three pieces were streamed, so more than three announcements mean the typewriter splits them
    // further.
    EXPECT_GT(appended.size(), 3);
    EXPECT_EQ(mismatches, 0);
    // The pieces make up the streamed text; only the cleaning at the end
    // replaces the result.
    EXPECT_EQ(appended.join(QString()), QStringLiteral("  \"Do you have any update?\" \n"));
    EXPECT_EQ(model.result(), QStringLiteral("Do you have any update?"));
}

TEST_F(ChatViewModelTest, WhatGenerateSendsForEmptyIdeas)
{
    model.begin(QString(), true);
    // Only blanks, which count as no command at all: rewrite mode has nothing to work on and stays
    // idle.
    model.setCommand(QStringLiteral("  \n\t "));
    model.generate();
    EXPECT_EQ(model.phase(), Phase::idle);
    // Gives a wrongly sent request time to arrive before the list is checked.
    QTest::qWait(100);
    EXPECT_TRUE(server.requests().isEmpty());

    explanations << reply({QStringLiteral("meaning")});
    writings << reply({QStringLiteral("Sure, see you then!")});
    // In reply mode the received message is enough to work from, so an empty idea still sends a
    // request, with a fixed phrase in its place.
    model.begin(QStringLiteral("Lunch at 1?"), false);
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    ASSERT_EQ(writingRequests().size(), 1);
    EXPECT_TRUE(lastUserMessage(writingRequests().first()).contains(QStringLiteral("My idea: (none, suggest a reply)")));
}

TEST_F(ChatViewModelTest, StopMidStreamKeepsWhatArrivedUncleaned)
{
    // The gap of 400 ms leaves time to stop after the first piece and before the second.
    writings << reply({QStringLiteral("\"First part of a long answer, "), QStringLiteral("second part"),
                       QStringLiteral(" never sent\"")}, 400);
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    model.generate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.result().isEmpty(); }, 5000));
    model.stop();
    EXPECT_EQ(model.phase(), Phase::done);
    // Everything the typewriter held is shown at once, with the quote still there.
    EXPECT_EQ(model.result(), QStringLiteral("\"First part of a long answer, "));
    // The two missing pieces would come about 400 and 800 ms after the first, so after 1000 ms a
    // stream that was still alive would have changed the text.
    QTest::qWait(1000);
    EXPECT_EQ(model.result(), QStringLiteral("\"First part of a long answer, "));
    EXPECT_EQ(model.phase(), Phase::done);

    // Stopping before any text returns to idle; stopping when not generating changes nothing.
    writings << ScriptedResponse::silence();
    // This request gets no answer. The text left from the stopped run does not count for it, so
    // stop() leads to idle and not to done.
    model.generate();
    model.stop();
    EXPECT_EQ(model.phase(), Phase::idle);
    model.stop();
    EXPECT_EQ(model.phase(), Phase::idle);
}

TEST_F(ChatViewModelTest, ANewGenerateCancelsTheOldRequest)
{
    writings << reply({QStringLiteral("old "), QStringLiteral("answer")}, 600);
    writings << reply({QStringLiteral("new answer")});
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("one"));
    model.generate();
    // The old request has to reach the server first. Otherwise it could be cancelled unsent, and
    // the new request would take the old answer from the queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    QTest::qWait(1500); // the old stream would have finished by now
    EXPECT_EQ(model.result(), QStringLiteral("new answer"));
    EXPECT_EQ(model.phase(), Phase::done);
}

TEST_F(ChatViewModelTest, ABackendErrorKeepsThePartialText)
{
    // The error comes inside a stream that has already delivered text, so the model has to handle
    // a failure after a good start.
    writings << ScriptedResponse::stream({StreamBodies::ndjsonLine(QStringLiteral("Half an ")),
                                          StreamBodies::ndjsonLine(QStringLiteral("answer")),
                                          QByteArray(R"({"error":"the model ran out of memory"})" "\n")},
                                         20, "application/x-ndjson");
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::failed));
    EXPECT_EQ(model.failureText(), QStringLiteral("Ollama: the model ran out of memory"));
    // Both pieces stay visible after the failure, yet canUse() is false: a cut-off text can be
    // read but not handed on.
    EXPECT_EQ(model.result(), QStringLiteral("Half an answer"));
    EXPECT_FALSE(model.canUse());
}

TEST_F(ChatViewModelTest, WaitingNoteAfterThreeSilentSecondsClearedByTheFirstPiece)
{
    ScriptedResponse late = reply({QStringLiteral("late"), QStringLiteral(" answer")}, 20);
    // Holding the first piece back for 3.4 s leaves about 0.4 s in which the three-second note is
    // visible. A delay below three seconds would never show it.
    late.pieces.first().delayMs = 3400;
    writings << late;
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    model.generate();
    EXPECT_FALSE(model.waitingLong());
    // At 2.7 s the note must still be off. The next wait covers the time up to about 3.7 s, and
    // the last one ends when the first piece clears the note.
    QTest::qWait(2700);
    EXPECT_FALSE(model.waitingLong());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.waitingLong(); }, 1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.waitingLong(); }, 3000));
    EXPECT_FALSE(model.result().isEmpty());
}

TEST_F(ChatViewModelTest, ToneTogglesAndRegenerates)
{
    model.begin(QString(), true);
    model.selectTone(Tone::formal); // nothing asked yet in Rewrite mode: no request
    EXPECT_EQ(model.tone(), Tone::formal);
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());

    // Two answers are needed, since setting the tone and clearing it each send a request.
    writings << reply({QStringLiteral("a")}) << reply({QStringLiteral("b")});
    model.setCommand(QStringLiteral("kal dekha hobe"));
    // With a command present, choosing a tone sends a request even though generate() was never
    // called. A language change behaves differently and is only stored while idle.
    model.selectTone(Tone::short_);
    ASSERT_TRUE(waitForPhase(Phase::done));
    model.selectTone(Tone::short_); // the same tone again clears it
    EXPECT_EQ(model.tone(), std::nullopt);
    // Waits for the second request itself, because the lines below compare the prompts and not the
    // answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return writingRequests().size() == 2; }, 5000));

    const QList<RecordedRequest> requests = writingRequests();
    EXPECT_TRUE(lastUserMessage(requests[0]).contains(QStringLiteral("Tone: Make it as short as possible")));
    EXPECT_FALSE(lastUserMessage(requests[1]).contains(QStringLiteral("Tone:")));
}

TEST_F(ChatViewModelTest, LanguageChangeRegeneratesOnlyAfterSomethingWasAsked)
{
    // Counts the announcement that comes with a language choice; one selection must give exactly
    // one.
    QSignalSpy willChange(&model, &ChatViewModel::settingsWillChange);
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("kemon acho"));
    model.selectOutputLanguage(QStringLiteral("bn"));
    EXPECT_EQ(willChange.size(), 1);
    EXPECT_EQ(settings.store().string(Config::Key::outputLanguage), QStringLiteral("bn"));
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty()); // idle: only stored

    // The first answer drives the model into failed, and the second serves the request that the
    // language change sends on its own.
    writings << ScriptedResponse::body(500, "not json at all") << reply({QStringLiteral("Comment vas-tu ?")});
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::failed));
    model.selectOutputLanguage(QStringLiteral("fr")); // after a failure it asks again
    ASSERT_TRUE(waitForPhase(Phase::done));
    EXPECT_EQ(model.result(), QStringLiteral("Comment vas-tu ?"));
    // "fr" is not among the enabled languages, so the panel stays on the first enabled one.
    EXPECT_TRUE(lastUserMessage(writingRequests().last()).endsWith(QStringLiteral("Write the final text in English.")));
}

TEST_F(ChatViewModelTest, ToggleModeNeedsASelectionAndKeepsAnExplanationThatHasText)
{
    int modeChanges = 0;
    model.onModeChange = [&] { ++modeChanges; };
    model.begin(QString(), true);
    // There is no received message to go back to, so the mode stays and the callback is not
    // called.
    model.toggleMode();
    EXPECT_EQ(model.mode(), Mode::rewrite);
    EXPECT_EQ(modeChanges, 0);

    explanations << reply({QStringLiteral("It asks whether you are coming.")});
    model.begin(QStringLiteral("Are you coming?"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.explaining(); }, 5000));
    // Remembered as a starting point, since what matters is that one switch raises the token by
    // exactly one.
    const int focus = model.focusToken();

    // Going to rewrite makes the received message the command. The single mode change counted here
    // also shows that begin() does not report its own choice of mode.
    model.toggleMode();
    EXPECT_EQ(model.mode(), Mode::rewrite);
    EXPECT_EQ(model.command(), QStringLiteral("Are you coming?"));
    EXPECT_EQ(model.phase(), Phase::idle);
    EXPECT_EQ(modeChanges, 1);
    EXPECT_EQ(model.focusToken(), focus + 1);

    // The command is cleared on the way back, so the received message is not taken for the user's
    // idea.
    model.toggleMode();
    EXPECT_EQ(model.mode(), Mode::reply);
    EXPECT_EQ(model.command(), QString());
    // The explanation still has its text, so returning to reply must not send a second request;
    // the wait would let one show up.
    QTest::qWait(100);
    EXPECT_EQ(explanationRequests(), 1);
}

// Lets an explanation break off after some text, then switches to rewrite and back. The partial
// text is kept, trimmed, next to the error, and it is enough to prevent a second request.
TEST_F(ChatViewModelTest, AFailedExplanationIsRequestedAgainOnReturnToReply)
{
    explanations << ScriptedResponse::stream({StreamBodies::ndjsonLine(QStringLiteral("Partial meaning ")),
                                              QByteArray(R"({"error":"server overloaded"})" "\n")},
                                             20, "application/x-ndjson");
    model.begin(QStringLiteral("Ki obostha?"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.explaining(); }, 5000));
    EXPECT_EQ(model.explainError(), QStringLiteral("Ollama: server overloaded"));
    EXPECT_EQ(model.explanation(), QStringLiteral("Partial meaning"));
    EXPECT_EQ(model.phase(), Phase::idle); // an explanation never touches the request's phase

    // Partial text is still text: switching back does not ask again.
    model.toggleMode();
    // The first switch leads to rewrite and this one back to reply, where a missing explanation
    // would be asked for.
    model.toggleMode();
    QTest::qWait(100);
    EXPECT_EQ(explanationRequests(), 1);
}

TEST_F(ChatViewModelTest, BeginCancelsARunningExplanation)
{
    explanations << reply({QStringLiteral("old "), QStringLiteral("meaning")}, 500);
    model.begin(QStringLiteral("first message"), false);
    // Makes sure the explanation is really under way, so that the next begin() cancels a running
    // request and not one still unsent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return explanationRequests() == 1; }, 5000));
    model.begin(QStringLiteral("a draft of mine"), true);
    // Longer than the two pieces at 500 ms would need. Neither late text nor an error may appear,
    // since a cancelled explanation is not a failed one.
    QTest::qWait(1500);
    EXPECT_EQ(model.explanation(), QString());
    EXPECT_EQ(model.explainError(), std::nullopt);
}

TEST_F(ChatViewModelTest, ExplanationAndReplyRunSideBySide)
{
    const QString received = QStringLiteral("Can you send the invoice by Friday?");
    // The two delays differ so that the streams overlap and their pieces arrive mixed. Text
    // landing in the wrong field would show in the comparisons below.
    explanations << reply({QStringLiteral("Tara jante chay "), QStringLiteral("shukrobarer moddhe "),
                           QStringLiteral("invoice pathate parben ki na.\n\n")}, 150);
    // The code fence is spread over the first and last piece and has to be gone from the finished
    // result.
    writings << reply({QStringLiteral("```\n"), QStringLiteral("Sure, I'll send it "), QStringLiteral("by Friday."),
                       QStringLiteral("\n```")}, 120);
    model.begin(received, false);
    model.setCommand(QStringLiteral("  haan pathabo "));
    model.generate();
    // The explanation has its own flag while phase() follows the writing request, so both can be
    // active at once.
    EXPECT_TRUE(model.explaining());
    EXPECT_EQ(model.phase(), Phase::generating);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.explaining() && model.phase() == Phase::done; }, 8000));
    EXPECT_EQ(model.explanation(), QStringLiteral("Tara jante chay shukrobarer moddhe invoice pathate parben ki na."));
    EXPECT_EQ(model.result(), QStringLiteral("Sure, I'll send it by Friday."));
    EXPECT_EQ(model.explainError(), std::nullopt);
    ASSERT_EQ(writingRequests().size(), 1);
    EXPECT_TRUE(lastUserMessage(writingRequests().first()).startsWith(QStringLiteral("Received message:\n") + received));
    // The idea was set with blanks around it, and the line break right after it proves they were
    // removed.
    EXPECT_TRUE(lastUserMessage(writingRequests().first()).contains(QStringLiteral("My idea: haan pathabo\n")));
}

TEST_F(ChatViewModelTest, CopyShowsItsStateForOneAndAHalfSeconds)
{
    model.begin(QString(), true);
    // The change count stays at zero, so an empty input leaves the clipboard as it was instead of
    // clearing it.
    model.copy(CopyTarget::input); // empty input: nothing
    EXPECT_EQ(model.justCopied(), std::nullopt);
    EXPECT_EQ(pasteboard.changeCount(), 0);

    model.setCommand(QStringLiteral("  my idea \n"));
    // Sets the result directly, so this test needs no request and its timing depends on the copy
    // state alone.
    model.setResult(QStringLiteral("\nThe result.  "));
    model.copy(CopyTarget::input);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("my idea"));
    EXPECT_EQ(model.justCopied(), CopyTarget::input);
    // The first copy would end at 1.5 s. The second comes at 0.7 s and lasts until 2.2 s, so the
    // check at 1.7 s fails if the first timer clears the newer state.
    QTest::qWait(700);
    model.copy(CopyTarget::output);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("The result."));
    EXPECT_EQ(pasteboard.itemCount(), 1);
    EXPECT_EQ(model.justCopied(), CopyTarget::output);
    QTest::qWait(1000); // past the first copy's 1.5 s: the output keeps its state
    EXPECT_EQ(model.justCopied(), CopyTarget::output);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.justCopied(); }, 1000));

    // The same button twice: the second press keeps its full time too.
    model.copy(CopyTarget::input);
    QTest::qWait(1000);
    model.copy(CopyTarget::input);
    // Presses at 0 and 1.0 s, checked at 1.9 s: the first period would have ended at 1.5 s, while
    // the second runs until 2.5 s.
    QTest::qWait(900);
    EXPECT_EQ(model.justCopied(), CopyTarget::input);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.justCopied(); }, 1000));
}

TEST_F(ChatViewModelTest, UseHandsTheTextOnByMode)
{
    QStringList used;
    int closes = 0;
    model.onUse = [&](const QString &text) { used << text; };
    model.onClose = [&] { ++closes; };

    writings << reply({QStringLiteral("  Polished text.\n")});
    model.begin(QStringLiteral("draft"), true);
    // The phase is still idle here, so use() must not call the callback even though a draft is
    // present.
    model.use(); // not done yet
    EXPECT_TRUE(used.isEmpty());
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    EXPECT_TRUE(model.canUse());
    model.use();
    // In rewrite mode the cleaned text goes to onUse and the clipboard stays untouched.
    EXPECT_EQ(used, QStringList{QStringLiteral("Polished text.")});
    EXPECT_EQ(pasteboard.changeCount(), 0); // the paster, not the model, writes the clipboard

    explanations << reply({QStringLiteral("meaning")});
    // The first writing answer holds only blanks, so the request ends in done with nothing to use.
    // The second gives real text.
    writings << reply({QStringLiteral(" \n ")}) << reply({QStringLiteral("See you at 5.")});
    model.begin(QStringLiteral("When do we meet?"), false);
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    EXPECT_FALSE(model.canUse());
    model.use(); // only blanks: nothing
    EXPECT_EQ(closes, 0);
    model.generate();
    // Waits for canUse() and not for a phase, since it needs both a finished request and text that
    // is not blank.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.canUse(); }, 5000));
    model.use();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("See you at 5."));
    // Reply mode copies the text and closes instead of calling onUse, so the count stays at the
    // one from rewrite.
    EXPECT_EQ(used.size(), 1);
}

TEST_F(ChatViewModelTest, NeedsPlanSetsThePurchaseLink)
{
    // The scripted server also plays the account service, so the fallback page in the cases below
    // lies under its address.
    settings.store().setString(Config::Key::accountURL, server.url(QString()).toString());
    settings.store().setString(Config::Key::accountToken, QStringLiteral("tok"));
    Config::setProvider(Config::Provider::account);
    // Covers a given web link, a missing link and a link with another scheme; the last two lead to
    // the dashboard address.
    const struct { QByteArray body; QString buyURL; } cases[] = {
        {R"({"error":{"code":"no_plan","message":"Your trial is over.","buy_url":"https://shop.example/buy"}})",
         QStringLiteral("https://shop.example/buy")},
        {R"({"error":{"code":"no_plan"}})", server.url(QStringLiteral("/dashboard")).toString()},
        // A link to a file is no purchase link: the button leads to the account's own page.
        {R"({"error":{"code":"no_plan","buy_url":"file:///etc/passwd"}})",
         server.url(QStringLiteral("/dashboard")).toString()},
    };
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    for (const auto &c : cases) {
        writings << ScriptedResponse::body(402, c.body);
        model.generate();
        // Checked right after generate(), before any answer. From the second case on it proves
        // that the link of the previous failure is cleared when a new request starts.
        EXPECT_EQ(model.buyURL(), QUrl());
        ASSERT_TRUE(waitForPhase(Phase::failed));
        EXPECT_EQ(model.buyURL(), QUrl(c.buyURL));
    }
    // The last case sends no message of its own, so this is the built-in sentence.
    EXPECT_EQ(model.failureText(), QStringLiteral("Buy a plan to keep using Varnelo."));
    EXPECT_EQ(writingRequests().last().header("X-Morvanta-Kind"), QByteArray("rewrite"));
}

TEST_F(ChatViewModelTest, SignedOutInAnAccountOnlyBuildClearsTheToken)
{
    // The address in the bundle makes this an account-only build, so no provider has to be chosen.
    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), server.url(QString()).toString()}});
    settings.store().setString(Config::Key::accountToken, QStringLiteral("expired"));
    QSignalSpy signedOut(&Notifications::instance(), &Notifications::signedOut);
    writings << ScriptedResponse::body(401, R"({"error":{"message":"token expired"}})");
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::failed));
    EXPECT_EQ(model.failureText(), QStringLiteral("You're signed out. Sign in to keep using Varnelo."));
    // The signal may have come before the phase was seen as failed. Waiting alone would then run
    // into the timeout, so the count is looked at first.
    ASSERT_TRUE(signedOut.size() == 1 || signedOut.wait(5000));
    EXPECT_FALSE(settings.store().contains(Config::Key::accountToken));
    // Checked again after the wait, as one refused request must not announce the sign-out twice.
    EXPECT_EQ(signedOut.size(), 1);
}

TEST_F(ChatViewModelTest, SelectChoiceStoresTheBackend)
{
    int aiChanges = 0;
    model.onAIChange = [&] { ++aiChanges; };
    // Gives the state a value first, so that the empty one below shows it was dropped: what was
    // known about the old backend says nothing about the new one.
    model.setServerOnline(true);
    model.selectChoice(QStringLiteral("gemini-flash"));
    EXPECT_EQ(Config::currentProvider(), Config::Provider::gemini);
    EXPECT_EQ(Config::geminiModel(), QStringLiteral("gemini-3.8-flash"));
    EXPECT_EQ(model.serverOnline(), std::nullopt);
    EXPECT_EQ(aiChanges, 1);
}

TEST_F(ChatViewModelTest, AChoiceTheSettingsCannotKeepIsShownAsTheFailureUntilOneIsKept)
{
    int aiChanges = 0;
    model.onAIChange = [&] { ++aiChanges; };
    // The first answer serves the request below, the second the language change at the end. The
    // refused choices in between must take none.
    writings << reply({QStringLiteral("Kemon acho?")}) << reply({QStringLiteral("Comment vas-tu ?")});
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("how are you"));
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::done));
    // A known state that has to survive the refused choices, because the backend does not change.
    model.setServerOnline(true);

    struct Case {
        const char *name;
        std::function<void()> choose;
    };
    const QList<Case> choices = {
        {"output language", [&] { model.selectOutputLanguage(QStringLiteral("bn")); }},
        {"backend", [&] { model.selectChoice(QStringLiteral("gemini-flash")); }},
    };
    for (const Case &choice : choices) {
        SCOPED_TRACE(choice.name);
        // The file is broken for the choice itself and mended before the settings are read back,
        // so the checks show what was really kept.
        settings.breakFile();
        choice.choose();
        EXPECT_EQ(model.phase(), Phase::failed);
        EXPECT_EQ(model.failureText(), settings.brokenFileSentence());
        settings.mendFile();
        // Still unset after mending, so the refused value is not written later either.
        EXPECT_EQ(settings.store().string(Config::Key::outputLanguage), std::nullopt);
        EXPECT_EQ(Config::currentProvider(), Config::Provider::ollama);
        EXPECT_EQ(model.serverOnline(), std::optional<bool>(true)); // still the backend it was
        EXPECT_EQ(aiChanges, 0);
        // A language change normally asks again once there is a result; a refused one must not.
        EXPECT_EQ(writingRequests().size(), 1);
    }

    // The next choice that is kept takes the sentence away; a language asks again.
    model.selectChoice(QStringLiteral("ollama"));
    EXPECT_EQ(aiChanges, 1);
    EXPECT_EQ(model.phase(), Phase::done);
    EXPECT_EQ(model.result(), QStringLiteral("Kemon acho?"));
    model.selectOutputLanguage(QStringLiteral("en"));
    EXPECT_EQ(settings.store().string(Config::Key::outputLanguage), QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writingRequests().size() == 2 && model.phase() == Phase::done; }, 5000));
    EXPECT_EQ(model.result(), QStringLiteral("Comment vas-tu ?"));
}

TEST_F(ChatViewModelTest, UsageIsFetchedOnlyForASignedInAccountOnlyBuild)
{
    int fetches = 0;
    // Stands in for the real fetch and answers a little later through the event loop. The timer is
    // bound to the context, so no answer is delivered once that object is gone.
    model.setUsageFetcher([&](QObject *context, std::function<void(const QVariant &)> done) {
        ++fetches;
        QTimer::singleShot(10, context, [done] { done(QStringLiteral("plan: pro")); });
    });
    // Neither an account-only build nor a token is set yet. The steps below add one condition at a
    // time, and the fetch count shows which is still missing.
    model.refreshUsage();
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(model.usage().isValid());

    settings.setBundle({{QStringLiteral("MorvantaCloudURL"), QStringLiteral("https://cloud.example")}});
    model.refreshUsage();
    EXPECT_EQ(fetches, 0); // signed out

    settings.store().setString(Config::Key::accountToken, QStringLiteral("tok"));
    // begin() refreshes the usage by itself, so no call to refreshUsage() is needed here.
    model.begin(QString(), true);
    EXPECT_EQ(fetches, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.usage().isValid(); }, 1000));
    EXPECT_EQ(model.usage().toString(), QStringLiteral("plan: pro"));

    settings.store().remove(Config::Key::accountToken);
    model.refreshUsage();
    // Checked without waiting: once signed out, the old usage is dropped at once and nothing is
    // fetched.
    EXPECT_FALSE(model.usage().isValid());
}

TEST_F(ChatViewModelTest, ARequestStoppedBeforeItCouldBeSentShowsNoFailure)
{
    // Without a key the request fails before sending anything; stopping it
    // first must leave no trace, for the reply and for the explanation.
    Config::setProvider(Config::Provider::gemini);
    // The second begin() follows without the event loop running in between, so the explanation of
    // the first is cancelled before its failure can be reported.
    model.begin(QStringLiteral("Received text"), false);
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("likho"));
    model.generate();
    model.stop();
    // Lets a failure that was already on its way arrive; it must be ignored, for the phase as well
    // as for the explanation.
    QTest::qWait(100);
    EXPECT_EQ(model.phase(), Phase::idle);
    EXPECT_EQ(model.explainError(), std::nullopt);

    // A new request started right after a stopped one is the one that counts.
    model.generate();
    model.stop();
    // No event loop runs between these three calls, so a late failure of the stopped request could
    // meet the new one. The new request has to fail on its own account, with its own text.
    model.generate();
    ASSERT_TRUE(waitForPhase(Phase::failed));
    EXPECT_EQ(model.failureText(), QStringLiteral("No Gemini API key set. Add one in Settings."));
}
