// Streams a large SSE reply and a large NDJSON reply from a loopback server
// through the real clients, and reads the same bodies with `curl -sN` for
// comparison. The server is the separate varnelo-test-server process, so both
// readers pay the same serving cost.
#include "CloudClient.h"
#include "Config.h"
#include "NdjsonReader.h"
#include "OllamaClient.h"
#include "SettingsStore.h"
#include "SseReader.h"
#include "StreamJob.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

QUrl g_ollama;
QUrl g_openAI;
std::map<std::string, double> g_megabytesPerSecond;

const ChatMessages messages{{QStringLiteral("user"), QStringLiteral("benchmark")}};

// Runs one streamed request to its end; returns the bytes of text received.
qint64 streamThrough(StreamJob *job)
{
    qint64 characters = 0;
    bool ended = false;
    QObject::connect(job, &StreamJob::piece, job, [&](const QString &text) { characters += text.size(); });
    QObject::connect(job, &StreamJob::finished, job, [&] { ended = true; });
    QObject::connect(job, &StreamJob::failed, job, [&](const BackendError &error) {
        std::fprintf(stderr, "stream failed: %s\n", qPrintable(error.description()));
        ended = true;
    });
    if (!QTest::qWaitFor([&] { return ended; }, 120'000))
        std::fprintf(stderr, "stream did not end\n");
    delete job;
    return characters;
}

// The size of the body curl reads, and the time it takes, for one request.
qint64 curlBody(const QUrl &url, const QByteArray &body)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sN"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("-w"), QStringLiteral("%{size_download}"),
                                        QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                                        QStringLiteral("--data-binary"), QString::fromUtf8(body), url.toString()});
    curl.waitForFinished(120'000);
    return curl.readAllStandardOutput().toLongLong();
}

qint64 bodySize(const QUrl &url, const QByteArray &body)
{
    static std::map<std::string, qint64> sizes;
    const std::string key = url.toString().toStdString();
    if (!sizes.count(key))
        sizes[key] = curlBody(url, body);
    return sizes[key];
}

void record(benchmark::State &state, const char *name, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
    (void)name;
}

QUrl sseURL() { return QUrl(g_openAI.toString() + QStringLiteral("v1/chat/completions")); }
QUrl ndjsonURL() { return QUrl(g_ollama.toString() + QStringLiteral("api/chat")); }

void BM_SseThroughCloudClient(benchmark::State &state)
{
    const qint64 bytes = bodySize(sseURL(), "{\"stream\":true}");
    for (auto _ : state)
        benchmark::DoNotOptimize(streamThrough(CloudClient::grok().stream(messages, QStringLiteral("rewrite"))));
    record(state, "sse client", bytes);
}

void BM_SseThroughCurl(benchmark::State &state)
{
    const qint64 bytes = bodySize(sseURL(), "{\"stream\":true}");
    for (auto _ : state)
        benchmark::DoNotOptimize(curlBody(sseURL(), "{\"stream\":true}"));
    record(state, "sse curl", bytes);
}

void BM_NdjsonThroughOllamaClient(benchmark::State &state)
{
    const qint64 bytes = bodySize(ndjsonURL(), "{\"stream\":true}");
    for (auto _ : state)
        benchmark::DoNotOptimize(streamThrough(OllamaClient::stream(messages)));
    record(state, "ndjson client", bytes);
}

void BM_NdjsonThroughCurl(benchmark::State &state)
{
    const qint64 bytes = bodySize(ndjsonURL(), "{\"stream\":true}");
    for (auto _ : state)
        benchmark::DoNotOptimize(curlBody(ndjsonURL(), "{\"stream\":true}"));
    record(state, "ndjson curl", bytes);
}

// The readers alone, on the same bodies held in memory and fed in 16 KiB pieces.
template<typename Reader>
void readInMemory(benchmark::State &state, const QUrl &url)
{
    static std::map<std::string, QByteArray> bodies;
    QByteArray &body = bodies[url.toString().toStdString()];
    if (body.isEmpty()) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sN"), QStringLiteral("--data-binary"),
                                            QStringLiteral("{\"stream\":true}"), url.toString()});
        curl.waitForFinished(120'000);
        body = curl.readAllStandardOutput();
    }
    for (auto _ : state) {
        Reader reader;
        QList<StreamEvent> events;
        qsizetype count = 0;
        for (qsizetype at = 0; at < body.size(); at += 16384) {
            reader.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(16384, body.size() - at)), events);
            count += events.size();
            events.clear();
        }
        reader.finish(events);
        benchmark::DoNotOptimize(count);
    }
    record(state, "reader", body.size());
}

void BM_SseReaderInMemory(benchmark::State &state) { readInMemory<SseReader>(state, sseURL()); }
void BM_NdjsonReaderInMemory(benchmark::State &state) { readInMemory<NdjsonReader>(state, ndjsonURL()); }

BENCHMARK(BM_SseReaderInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_NdjsonReaderInMemory)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SseThroughCloudClient)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SseThroughCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_NdjsonThroughOllamaClient)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_NdjsonThroughCurl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps each run's MB/s so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end())
                g_megabytesPerSecond[run.benchmark_name()] = found->second.value / 1e6;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("settings.json")));
    SettingsStore::setShared(&store);

    // About 10 MB of each format: a 45-character sentence, nine words a piece.
    QProcess server;
    server.start(QStringLiteral(VARNELO_TEST_SERVER),
                 {QStringLiteral("--ollama-port"), QStringLiteral("0"), QStringLiteral("--openai-port"), QStringLiteral("0"),
                  QStringLiteral("--reply"), QStringLiteral("The quick brown fox jumps over the lazy dog. "),
                  QStringLiteral("--repeat"), QStringLiteral("13000"), QStringLiteral("--lifetime"), QStringLiteral("600")});
    QByteArray announced;
    while (announced.count('\n') < 2 && server.waitForReadyRead(30'000))
        announced += server.readAllStandardOutput();
    const auto match = [&](const char *label) {
        const auto found = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(" (\\S+)")).match(QString::fromUtf8(announced));
        return QUrl(found.captured(1));
    };
    g_ollama = match("ollama");
    g_openAI = match("openai");
    if (!g_ollama.isValid() || !g_openAI.isValid()) {
        std::fprintf(stderr, "The test server did not start.\n");
        return 1;
    }
    store.setString(Config::Key::ollamaURL, g_ollama.toString());
    store.setString(Config::Key::grokKey, QStringLiteral("bench"));
    qputenv("VARNELO_XAI_BASE_URL", g_openAI.toString().toUtf8() + "v1/");

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ratio = [](const char *client, const char *curl) {
        const double a = g_megabytesPerSecond[client];
        const double b = g_megabytesPerSecond[curl];
        std::printf("%-30s %8.1f MB/s   curl %8.1f MB/s   client/curl %.2f\n", client, a, b, b > 0 ? a / b : 0.0);
    };
    ratio("BM_SseThroughCloudClient/min_time:2.000/real_time", "BM_SseThroughCurl/min_time:2.000/real_time");
    ratio("BM_NdjsonThroughOllamaClient/min_time:2.000/real_time", "BM_NdjsonThroughCurl/min_time:2.000/real_time");

    server.terminate();
    server.waitForFinished(5000);
    SettingsStore::setShared(nullptr);
    return 0;
}
