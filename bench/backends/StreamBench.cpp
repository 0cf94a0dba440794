// Streams a large SSE reply and a large NDJSON reply from a loopback server
// through the real clients, and reads the same bodies with `curl -sN` for
// comparison. The server is the separate varnelo-test-server process, so both
// readers pay the same serving cost. At the end, the whole `varnelo rewrite`
// command reads 100 MB of each format at full loopback speed, and its peak
// resident memory is reported beside the client/curl ratios: once with one
// HTTP chunk per line, as Ollama and the cloud APIs send a stream, and once
// with the whole stream in a single chunk.
#include "CloudClient.h"
#include "Config.h"
#include "NdjsonReader.h"
#include "OllamaClient.h"
#include "SettingsStore.h"
#include "SseReader.h"
#include "StreamJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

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

// The seconds curl takes to read one body.
double curlTime(const QUrl &url)
{
    QElapsedTimer timer;
    timer.start();
    curlBody(url, "{\"stream\":true}");
    return double(timer.nsecsElapsed()) / 1e9;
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

QUrl sseURL(const QUrl &server = g_openAI) { return QUrl(server.toString() + QStringLiteral("v1/chat/completions")); }
QUrl ndjsonURL(const QUrl &server = g_ollama) { return QUrl(server.toString() + QStringLiteral("api/chat")); }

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

// Starts varnelo-test-server with `repeat` copies of the reply, sent as one
// HTTP chunk per line or as a single chunk; its Ollama and OpenAI-compatible
// addresses, or invalid ones when it did not start.
std::pair<QUrl, QUrl> startServer(QProcess &server, int repeat, bool chunkPerLine = false)
{
    // A 45-character sentence, nine words a piece.
    QStringList args{QStringLiteral("--ollama-port"), QStringLiteral("0"), QStringLiteral("--openai-port"), QStringLiteral("0"),
                     QStringLiteral("--reply"), QStringLiteral("The quick brown fox jumps over the lazy dog. "),
                     QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--lifetime"), QStringLiteral("600")};
    if (chunkPerLine)
        args << QStringLiteral("--piece-delay-ms") << QStringLiteral("0");
    server.start(QStringLiteral(VARNELO_TEST_SERVER), args);
    QByteArray announced;
    while (announced.count('\n') < 2 && server.waitForReadyRead(120'000))
        announced += server.readAllStandardOutput();
    const auto match = [&](const char *label) {
        const auto found = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(" (\\S+)")).match(QString::fromUtf8(announced));
        return QUrl(found.captured(1));
    };
    return {match("ollama"), match("openai")};
}

struct CommandRun
{
    double peakMegabytes = 0;
    double seconds = 0;
    int status = -1;
};

// The option that makes this program a small launcher measuring one command.
constexpr char peakOption[] = "--peak-of";

// As launcher: runs argv[0..] with its output thrown away and prints
// "<peak kilobytes> <seconds> <status>". A process keeps, as its own peak,
// the resident size of the process that started it (exec carries it over),
// so the command is started from this freshly started launcher, whose
// memory is small, and never straight from the benchmark, whose own peak of
// many megabytes would be reported as the command's.
int launchAndMeasure(char **argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    timespec started {};
    clock_gettime(CLOCK_MONOTONIC, &started);
    pid_t pid = 0;
    int result = 1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        timespec ended {};
        clock_gettime(CLOCK_MONOTONIC, &ended);
        const double seconds = double(ended.tv_sec - started.tv_sec) + double(ended.tv_nsec - started.tv_nsec) / 1e9;
        std::printf("%ld %.3f %d\n", usage.ru_maxrss, seconds, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        result = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

// Runs the varnelo command through the launcher with `env` added to the
// environment; its peak resident memory and its time.
CommandRun runCommand(const QStringList &args, const QMap<QString, QString> &env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.start(QCoreApplication::applicationFilePath(),
                   QStringList{QString::fromLatin1(peakOption), QStringLiteral(VARNELO_EXECUTABLE)} + args);
    launcher.waitForFinished(300'000);
    const QList<QByteArray> fields = launcher.readAllStandardOutput().simplified().split(' ');
    CommandRun run;
    if (fields.size() == 3) {
        run.peakMegabytes = fields.at(0).toDouble() / 1024.0; // kilobytes on Linux
        run.seconds = fields.at(1).toDouble();
        run.status = fields.at(2).toInt();
    }
    return run;
}

// The whole command against a fast 100 MB stream of each format.
void reportCommandMemory(bool chunkPerLine)
{
    QProcess server;
    const auto [ollama, openAI] = startServer(server, 130000, chunkPerLine);
    if (!ollama.isValid() || !openAI.isValid()) {
        std::fprintf(stderr, "The 100 MB test server did not start.\n");
        return;
    }
    QTemporaryDir home;
    SettingsStore settings(home.filePath(QStringLiteral("varnelo/settings.json")));
    settings.setString(Config::Key::ollamaURL, ollama.toString());
    settings.setString(Config::Key::grokKey, QStringLiteral("bench"));
    const QMap<QString, QString> env{{QStringLiteral("XDG_CONFIG_HOME"), home.path()},
                                     {QStringLiteral("VARNELO_XAI_BASE_URL"), openAI.toString() + QStringLiteral("v1/")}};
    const struct {
        const char *name;
        Config::Provider provider;
        QUrl url;
    } formats[] = {{"NDJSON", Config::Provider::ollama, ndjsonURL(ollama)},
                   {"SSE", Config::Provider::grok, sseURL(openAI)}};
    for (const auto &format : formats) {
        settings.setString(Config::Key::provider, Config::rawValue(format.provider));
        const double megabytes = double(curlBody(format.url, "{\"stream\":true}")) / 1e6;
        const CommandRun run = runCommand({QStringLiteral("rewrite"), QStringLiteral("benchmark")}, env);
        const double curlSeconds = curlTime(format.url);
        std::printf("varnelo rewrite, %5.1f MB of %-6s %-16s peak %6.1f MB resident (target < 64 MB)   "
                    "%6.1f MB/s   client/curl %.2f%s\n",
                    megabytes, format.name, chunkPerLine ? "chunk per line," : "in one chunk,", run.peakMegabytes,
                    run.seconds > 0 ? megabytes / run.seconds : 0.0, run.seconds > 0 ? curlSeconds / run.seconds : 0.0,
                    run.status == 0 ? "" : "   (the command failed)");
    }
    server.terminate();
    server.waitForFinished(5000);
}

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
    if (argc > 2 && std::strcmp(argv[1], peakOption) == 0)
        return launchAndMeasure(argv + 2);
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    SettingsStore store(folder.filePath(QStringLiteral("settings.json")));
    SettingsStore::setShared(&store);

    // About 10 MB of each format.
    QProcess server;
    std::tie(g_ollama, g_openAI) = startServer(server, 13000);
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
    reportCommandMemory(true);
    reportCommandMemory(false);
    SettingsStore::setShared(nullptr);
    return 0;
}
