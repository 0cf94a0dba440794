// Benchmarks of the writing engine: cleanOutput on a large answer, and one
// typewriter pacing step with a long queue.
#include "Graphemes.h"
#include "OutputCleaning.h"
#include "Typewriter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// About `bytes` of answer text (UTF-8), mixing English, Bangla and emoji.
QString answerText(qsizetype bytes)
{
    const QString line = QString::fromUtf8("Thanks for the update, আমি কাল অফিসে আসব। See you at 10:30 👩🏽‍💻\n");
    const qsizetype lineBytes = line.toUtf8().size();
    QString text;
    text.reserve(bytes);
    for (qsizetype n = 0; n + lineBytes <= bytes; n += lineBytes)
        text += line;
    return text;
}

// A 100 KB answer after a reasoning block, inside a fence.
void BM_CleanOutput_100KB(benchmark::State &state)
{
    const QString answer = answerText(100 * 1024);
    const QString text = QStringLiteral("<think>\nThe user wants a polite reply. ") + QString(2000, QLatin1Char('r'))
        + QStringLiteral("\n</think>\n\n```markdown\n") + answer + QStringLiteral("\n```\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanOutput(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_CleanOutput_100KB)->Unit(benchmark::kMicrosecond);

// The same with a 100 KB reasoning block before a short fenced answer.
void BM_CleanOutput_100KBThink(benchmark::State &state)
{
    const QString text = QStringLiteral("<think>\n") + answerText(100 * 1024)
        + QStringLiteral("</think>\n```\nHi Sarah, I'll send it tomorrow.\n```");
    for (auto _ : state)
        benchmark::DoNotOptimize(cleanOutput(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_CleanOutput_100KBThink)->Unit(benchmark::kMicrosecond);

// Hands out a cyclic stream of whole user-perceived characters.
class CharacterSource
{
public:
    CharacterSource()
        : m_text(answerText(16 * 1024))
    {
        Graphemes::forEachEnd(m_text, [this](qsizetype end) { m_ends.push_back(end); });
    }

    // The next `count` characters, as one string.
    QString next(qsizetype count)
    {
        QString out;
        while (count > 0) {
            const qsizetype n = std::min<qsizetype>(count, qsizetype(m_ends.size()) - m_cursor);
            const qsizetype from = m_cursor == 0 ? 0 : m_ends[m_cursor - 1];
            out += QStringView(m_text).mid(from, m_ends[m_cursor + n - 1] - from);
            m_cursor = (m_cursor + n) % qsizetype(m_ends.size());
            count -= n;
        }
        return out;
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
    qsizetype m_cursor = 0;
};

// One pacing step `dt` seconds after the previous one with `queued`
// characters queued. Only the step is timed (manual time); the queue is
// topped up to `queued` between steps, untimed.
void runSteps(benchmark::State &state, qsizetype queued, double dt)
{
    using Clock = std::chrono::steady_clock;
    CharacterSource source;
    double now = 0;
    qsizetype revealed = 0;
    Typewriter typer([&](const QString &piece) { revealed += piece.size(); }, [&] { return now; });
    typer.push(source.next(queued + 1)); // the first character is handed on at once
    qsizetype characters = 0;
    for (auto _ : state) {
        now += dt;
        const auto start = Clock::now();
        typer.step();
        const auto stop = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        const qsizetype taken = queued - typer.pendingCount();
        characters += taken;
        typer.push(source.next(taken));
    }
    benchmark::DoNotOptimize(revealed);
    state.counters["queued"] = double(queued);
    state.counters["chars/step"] = double(characters) / double(state.iterations());
}

// The pacing rule at 60 frames per second: a step reveals queued / 21
// characters (476 of 10,000).
void BM_TypewriterStep(benchmark::State &state)
{
    runSteps(state, state.range(0), 1.0 / 60.0);
}
BENCHMARK(BM_TypewriterStep)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Steps that reveal about 16 characters whatever the queue's length: the cost
// must not grow with the queue.
void BM_TypewriterStepFixedReveal(benchmark::State &state)
{
    const qsizetype queued = state.range(0);
    runSteps(state, queued, 16.5 * Typewriter::catchUp / double(queued));
}
BENCHMARK(BM_TypewriterStepFixedReveal)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The typewriter's timer needs an application object (it is never run here).
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
