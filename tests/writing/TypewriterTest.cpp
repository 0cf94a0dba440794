/*
 * Checks how text is cut into user-perceived characters, and how a typewriter queues pushed text
 * and hands it to a callback at a pace that depends on the backlog. A push on an idle typewriter
 * reveals one character at once; later steps add rate times elapsed time to a budget and spend its
 * whole part. Most pacing tests drive those steps through a harness with a hand-moved clock, so
 * budgets and piece counts are exact. The last two tests use the real clock and need the event
 * loop to run.
 */
#include "Graphemes.h"
#include "Typewriter.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QString counts UTF-16 units, so size() equals the number of characters only for plain text such
// as "hello". Tests with emoji or Bengali compare whole strings or use Graphemes::count.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

constexpr double frame = 1.0 / 60.0;

// A typewriter on a clock that only moves when the test says so.
struct Harness
{
    // Starting away from zero lets last() == 1000 show that the value came from this clock.
    double now = 1000.0;
    QStringList pieces;
    // Must stay below now and pieces: members are initialised in declaration order, and the
    // callbacks use both. They capture this, so a Harness must not be copied or moved.
    Typewriter typer{[this](const QString &piece) { pieces.append(piece); }, [this] { return now; }};

    QString revealed() const { return pieces.join(QString()); }
    // Moves the clock on and performs one pacing step, as the timer would.
    void tick(double dt = frame)
    {
        // Tests using Harness never enter the event loop, so the only steps are these and the one
        // made inside push.
        now += dt;
        typer.step();
    }
};

// Ten emoji, each made of several code points.
const char *const emoji[] = {
    "👩🏽‍💻", "👨‍👩‍👧‍👦", "🇧🇩", "1️⃣", "👍🏿", "🏳️‍🌈", "❤️‍🔥", "🧑🏻‍🤝‍🧑🏾", "🇯🇵", "✌🏼",
};

} // namespace

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    // Flag halves pair up from the start of their own run, whatever comes before it. The family
    // emoji followed by five halves gives 1 + 2 flags + 1 unpaired half = 4. A variation selector
    // attaches to the flag before it, and the next flag still counts separately.
    const struct { const char *text; qsizetype count; } cases[] = {
        {"", 0}, {"abc", 3}, {"ক্ষ", 1}, {"ক্ষমা", 2}, {"স্ত্রী", 1}, {"বাংলা", 2}, {"न्त", 1},
        {"e\u0301", 1}, {"\r\n", 1}, {"👩🏽‍💻", 1}, {"👨‍👩‍👧‍👦", 1}, {"🇧🇩🇯🇵", 2}, {"👨🇧🇩", 2}, {"👨‍👩‍👧‍👦🇧🇩🇯🇵🇧", 4}, {"🇧🇩🇯", 2}, {"a🇧🇩🇯🇵🇧", 4}, {"👨🇧🇩x🇯🇵", 4}, {"🇧🇩\uFE0F🇯🇵", 2}, {"👍🏿🇧🇩🇯🇵", 3}, {"1️⃣", 1}, {"a👍🏿b", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Graphemes::count(u(c.text)), c.count) << c.text;
}

TEST(Typewriter, NewInstanceIsIdle)
{
    Harness h;
    EXPECT_TRUE(h.typer.isEmpty());
    EXPECT_FALSE(h.typer.isRunning());
    EXPECT_EQ(h.typer.budget(), 0.0);
    EXPECT_EQ(h.typer.last(), 1000.0);
    EXPECT_EQ(h.typer.pendingText(), QString());
}

TEST(Typewriter, FirstCharacterAtOnce)
{
    Harness h;
    h.now = 1003.0;
    h.typer.push(u("hello"));
    EXPECT_EQ(h.pieces, QStringList{u("h")});
    EXPECT_TRUE(h.typer.isRunning());
    EXPECT_EQ(h.typer.pendingCount(), 4);
    EXPECT_EQ(h.typer.pendingText(), u("ello"));
    EXPECT_EQ(h.typer.budget(), 0.0);
    EXPECT_EQ(h.typer.last(), 1003.0);
}

// Starting grants a budget of 1.0 even with nothing to reveal. The step finds an empty queue,
// stops and clears the budget; last() moving to 1001 shows that the step took place.
TEST(Typewriter, EmptyPushOnIdleStartsAndStopsInTheFirstStep)
{
    Harness h;
    h.now = 1001.0;
    h.typer.push(QString());
    EXPECT_TRUE(h.pieces.isEmpty());
    EXPECT_FALSE(h.typer.isRunning());
    EXPECT_EQ(h.typer.budget(), 0.0);
    EXPECT_EQ(h.typer.last(), 1001.0);
}

TEST(Typewriter, MinimumRateOf28PerSecond)
{
    // 7 queued: 7 / 0.35 = 20 per second is below the minimum, so 28 per
    // second apply: after the first character, one every 60/28 frames.
    Harness h;
    h.typer.push(u("abcdefg"));
    ASSERT_EQ(h.pieces, QStringList{u("a")});
    QList<int> framesWithText;
    for (int f = 1; f <= 20; ++f) {
        const qsizetype before = h.pieces.size();
        h.tick();
        if (h.pieces.size() > before) {
            framesWithText.append(f);
            EXPECT_EQ(h.pieces.back().size(), 1);
        }
    }
    // Each frame adds 28 / 60 = 0.467. The budget passes 1 at frame 3 (1.4), 2 in total at frame 5
    // (2.33) and 6 at frame 13 (6.07). The remaining ticks up to 20 must add no piece.
    EXPECT_EQ(framesWithText, (QList<int>{3, 5, 7, 9, 11, 13}));
    EXPECT_EQ(h.revealed(), u("abcdefg"));
    EXPECT_FALSE(h.typer.isRunning());
    EXPECT_EQ(h.typer.budget(), 0.0);
}

TEST(Typewriter, CatchUpRate)
{
    // The step after the first character, one frame later: rate = queued / 0.35.
    const struct { int queued; qsizetype taken; } cases[] = {
        {8, 0},        // 7 left: 28 per second, 0.47 characters
        {71, 3},       // 70 left: 200 per second, 3.33
        {351, 16},     // 350 left: 1,000 per second, 16.7
        {10001, 476},  // 10,000 left: 28,571 per second, 476.2
    };
    for (const auto &c : cases) {
        Harness h;
        h.typer.push(QString(c.queued, QLatin1Char('x')));
        h.tick();
        EXPECT_EQ(h.revealed().size() - 1, c.taken) << c.queued;
        EXPECT_EQ(h.typer.pendingCount(), c.queued - 1 - c.taken) << c.queued;
    }
}

TEST(Typewriter, FractionsCarryOverInTheBudget)
{
    Harness h;
    h.typer.push(QString(71, QLatin1Char('x')));
    h.tick(); // 70 queued: +3.333, take 3
    EXPECT_NEAR(h.typer.budget(), 70.0 / 0.35 * frame - 3, 1e-9);
    h.tick(); // 67 queued: +3.190 + 0.333 = 3.524, take 3
    EXPECT_EQ(h.revealed().size(), 1 + 3 + 3);
    EXPECT_NEAR(h.typer.budget(), 70.0 / 0.35 * frame + 67.0 / 0.35 * frame - 6, 1e-9);
}

TEST(Typewriter, BacklogRevealsAtAboutAThousandPerSecond)
{
    Harness h;
    h.typer.push(QString(351, QLatin1Char('x')));
    // 10.5 ms, not 10, keeps the product half a character away from a whole number, so rounding in
    // the clock difference cannot change the result.
    h.tick(0.0105); // 350 queued: 1,000 per second for 10.5 ms
    EXPECT_EQ(h.revealed().size(), 1 + 10);
}

TEST(Typewriter, StallRevealsAtMostATenthOfASecondsWorth)
{
    const struct { double stall; qsizetype taken; } cases[] = {
        {2.0, 285}, // 1,000 queued: 2,857 per second x 0.1 s, not x 2 s
        {0.1, 285},
        {0.05, 142},
    };
    for (const auto &c : cases) {
        Harness h;
        h.typer.push(QString(1001, QLatin1Char('x')));
        h.tick(c.stall);
        EXPECT_EQ(h.revealed().size() - 1, c.taken) << c.stall;
        // The whole stall is consumed although only 0.1 s of it is paid for; otherwise the rest
        // would be paid out in later steps.
        EXPECT_EQ(h.typer.last(), h.now);
    }
}

TEST(Typewriter, PushWhileQueuedOnlyExtendsTheQueue)
{
    Harness h;
    h.typer.push(u("abcdef"));
    h.tick();
    const double budget = h.typer.budget();
    const double last = h.typer.last();
    ASSERT_GT(budget, 0.0);
    // Half a second passes without a step. The push must neither spend that time nor reset last(),
    // or the pace would depend on how often text arrives.
    h.now += 0.5;
    h.typer.push(u("ghi"));
    EXPECT_EQ(h.pieces, QStringList{u("a")});
    EXPECT_EQ(h.typer.budget(), budget);
    EXPECT_EQ(h.typer.last(), last);
    EXPECT_EQ(h.typer.pendingText(), u("bcdefghi"));
    EXPECT_TRUE(h.typer.isRunning());
}

TEST(Typewriter, StopDiscardsSilentlyAndRestartHasBudgetOne)
{
    Harness h;
    h.typer.push(u("abcdef"));
    h.tick();
    h.tick();
    h.tick();
    // Three ticks bring the budget to 1.4, one character is taken and 0.4 remains, so the zero
    // expected after stop() is a real reset.
    const QStringList before = h.pieces;
    const double last = h.typer.last();
    h.typer.stop();
    EXPECT_EQ(h.pieces, before);
    EXPECT_TRUE(h.typer.isEmpty());
    EXPECT_FALSE(h.typer.isRunning());
    EXPECT_EQ(h.typer.budget(), 0.0);
    EXPECT_EQ(h.typer.last(), last);
    h.tick(); // a stray step changes nothing visible
    EXPECT_EQ(h.pieces, before);

    h.now += 5;
    h.typer.push(u("xyz"));
    EXPECT_EQ(h.pieces.back(), u("x"));
    EXPECT_EQ(h.typer.last(), h.now);
    EXPECT_EQ(h.typer.budget(), 0.0); // 1.0, minus the character handed on
    EXPECT_TRUE(h.typer.isRunning());
    EXPECT_EQ(h.typer.pendingText(), u("yz"));
}

TEST(Typewriter, TimerStopsWhenTheQueueEmpties)
{
    Harness h;
    h.typer.push(u("ab"));
    int frames = 0;
    while (h.typer.isRunning() && frames < 100) {
        h.tick();
        ++frames;
    }
    EXPECT_EQ(frames, 3); // the second character after 60/28 frames
    EXPECT_EQ(h.revealed(), u("ab"));
    // The 0.4 left after the last character is dropped, so idle typewriters hold no credit.
    EXPECT_EQ(h.typer.budget(), 0.0);
}

TEST(Typewriter, FlushHandsTheRestOnAsOnePiece)
{
    Harness h;
    h.typer.push(u("hello"));
    h.typer.flush();
    EXPECT_EQ(h.pieces, (QStringList{u("h"), u("ello")}));
    EXPECT_FALSE(h.typer.isRunning());
    EXPECT_TRUE(h.typer.isEmpty());
    // With nothing queued, flush must not call the handler with an empty piece.
    h.typer.flush();
    EXPECT_EQ(h.pieces.size(), 2);
}

TEST(Typewriter, EmojiAreNeverSplit)
{
    Harness h;
    QString text;
    QList<qsizetype> boundaries{0};
    for (const char *e : emoji) {
        text += u(e);
        boundaries.append(text.size());
    }
    // The offsets below are only valid if neighbouring emoji do not merge, so this has to hold
    // first.
    ASSERT_EQ(Graphemes::count(text), 10);
    h.typer.push(text);
    EXPECT_EQ(h.pieces, QStringList{u(emoji[0])});
    EXPECT_EQ(h.typer.pendingCount(), 9);
    while (h.typer.isRunning())
        h.tick();
    EXPECT_EQ(h.revealed(), text);
    qsizetype offset = 0;
    int characters = 0;
    for (const QString &piece : h.pieces) {
        offset += piece.size();
        characters += int(Graphemes::count(piece));
        // Offsets are in UTF-16 units. A piece may hold several characters, but it must end where
        // one of the emoji ends.
        EXPECT_TRUE(boundaries.contains(offset)) << offset;
    }
    EXPECT_EQ(characters, 10);
}

TEST(Typewriter, BengaliConjunctsCountOnce)
{
    Harness h;
    h.typer.push(u("ক্ষমা স্ত্রী"));
    EXPECT_EQ(h.pieces, QStringList{u("ক্ষ")});
    EXPECT_EQ(h.typer.pendingCount(), 3); // "মা", " ", "স্ত্রী"
}

// Each first part starts with "a", which is revealed at once and leaves the rest queued, where it
// can still join the next push. The cuts fall between code points, so both parts are valid UTF-8
// on their own.
TEST(Typewriter, ACharacterSplitAcrossPushesIsJoinedWhileQueued)
{
    const struct { const char *first, *second; qsizetype pending; const char *pendingText; } cases[] = {
        {"ab", "\u0301", 1, "b\u0301"},       // combining mark in the next piece
        {"a🇧", "🇩", 1, "🇧🇩"},                 // the two halves of a flag
        {"a👍", "🏽", 1, "👍🏽"},                 // a skin-tone modifier
        {"a\r", "\nc", 2, "\r\nc"},             // CR LF
        {"a\xE0\xA6\x95", "\xE0\xA7\x8D\xE0\xA6\xB7", 1, "ক্ষ"}, // a Bengali conjunct
        {"a👨🇧", "🇩", 2, "👨🇧🇩"},              // a flag after an emoji
        {"ab", "c", 2, "bc"},
    };
    for (const auto &c : cases) {
        Harness h;
        h.typer.push(u(c.first));
        ASSERT_EQ(h.pieces, QStringList{u("a")});
        h.typer.push(u(c.second));
        EXPECT_EQ(h.typer.pendingCount(), c.pending) << c.pendingText;
        EXPECT_EQ(h.typer.pendingText(), u(c.pendingText));
    }
}

TEST(Typewriter, LongStreamArrivesWhole)
{
    // Many small pushes while revealing: the text comes out whole and in order,
    // through the buffer's compaction.
    Harness h;
    QString text;
    for (int i = 0; i < 3000; ++i) {
        const QString piece = QStringLiteral("w%1 ").arg(i) + (i % 7 == 0 ? u("আমি 👩🏽‍💻 ") : QString());
        text += piece;
        h.typer.push(piece);
        // One frame takes about queued / 21 characters (60 x 0.35). Some 20 arrive between ticks,
        // so the queue levels off near 420 and text is added and removed throughout.
        if (i % 3 == 0)
            h.tick();
    }
    int frames = 0;
    // The limit turns a queue that never drains into a failed check instead of a hang.
    while (h.typer.isRunning() && frames < 100000) {
        h.tick();
        ++frames;
    }
    EXPECT_EQ(h.revealed(), text);
    EXPECT_TRUE(h.typer.isEmpty());
}

TEST(Typewriter, HandlerMayStopOrPushAgain)
{
    // Declared before it is created so that the handler can refer to it. The handler runs inside
    // push, so stop() empties the queue in the middle of a step, and "bc" must not appear
    // afterwards.
    std::unique_ptr<Typewriter> typer;
    double now = 0;
    QStringList pieces;
    typer = std::make_unique<Typewriter>(
        [&](const QString &piece) {
            pieces.append(piece);
            if (piece == u("a"))
                typer->stop();
        },
        [&] { return now; });
    typer->push(u("abc"));
    EXPECT_EQ(pieces, QStringList{u("a")});
    EXPECT_FALSE(typer->isRunning());
    EXPECT_TRUE(typer->isEmpty());
    typer->push(u("xy"));
    EXPECT_EQ(pieces, (QStringList{u("a"), u("x")}));
}

TEST(Typewriter, RealTimerRevealsEverything)
{
    QStringList pieces;
    Typewriter typer([&](const QString &piece) { pieces.append(piece); });
    const QString text = u("Hello there, আমি আসব 👩🏽‍💻 and some more words to reveal.");
    typer.push(text);
    EXPECT_EQ(pieces.size(), 1);
    // Waiting runs the event loop, which lets the timer fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pieces.join(QString()) == text; }, 5000));
    // Holds on a slow machine too: elapsed time is capped at 0.1 s, so a step takes at most about
    // 0.1 / 0.35 = 29% of a long queue.
    EXPECT_GT(pieces.size(), 5);
    EXPECT_FALSE(typer.isRunning());
}

TEST(Typewriter, DestroyedWhileRunningTicksNoMore)
{
    int calls = 0;
    auto typer = std::make_unique<Typewriter>([&](const QString &) { ++calls; });
    typer->push(QString(100, QLatin1Char('x')));
    EXPECT_TRUE(typer->isRunning());
    typer.reset();
    // Long enough for several frames, so a timer that outlived its typewriter would show up as
    // extra calls. The single call is the character revealed by push.
    QTest::qWait(100);
    EXPECT_EQ(calls, 1);
}
