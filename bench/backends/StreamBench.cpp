// Streams a large SSE reply and a large NDJSON reply from a loopback server
// through the real clients, and reads the same bodies with `curl -sN` for
// comparison. The server is the separate varnelo-test-server process, so both
// readers pay the same serving cost. At the end, the whole `varnelo rewrite`
// command reads 100 MB of each format at full loopback speed, and its peak
// resident memory is reported beside the client/curl ratios.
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

// Starts varnelo-test-server with `repeat` copies of the reply; its Ollama and
// OpenAI-compatible addresses, or invalid ones when it did not start.
std::pair<QUrl, QUrl> startServer(QProcess &server, int repeat)
{
    // A 45-character sentence, nine words a piece.
    server.start(QStringLiteral(VARNELO_TEST_SERVER),
                 {QStringLiteral("--ollama-port"), QStringLiteral("0"), QStringLiteral("--openai-port"), QStringLiteral("0"),
                  QStringLiteral("--reply"), QStringLiteral("The quick brown fox jumps over the lazy dog. "),
                  QStringLiteral("--repeat"), QString::number(repeat), QStringLiteral("--lifetime"), QStringLiteral("600")});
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

// Runs the varnelo command with `env` added to the environment and its
// output thrown away; its peak resident memory and its time.
CommandRun runCommand(const QStringList &args, const QMap<QString, QString> &env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    std::vector<std::string> envStrings;
    for (const QString &entry : environment.toStringList())
        envStrings.push_back(entry.toStdString());
    std::vector<char *> envp;
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings{VARNELO_EXECUTABLE};
    for (const QString &arg : args)
        argStrings.push_back(arg.toStdString());
    std::vector<char *> argv;
    for (std::string &arg : argStrings)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    CommandRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        run.peakMegabytes = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The whole command against a fast 100 MB stream of each format.
void reportCommandMemory()
{
    QProcess server;
    const auto [ollama, openAI] = startServer(server, 130000);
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
        std::printf("varnelo rewrite, %5.1f MB of %-6s peak %6.1f MB resident (target < 64 MB)   %8.1f MB/s%s\n",
                    megabytes, format.name, run.peakMegabytes, run.seconds > 0 ? megabytes / run.seconds : 0.0,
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
    reportCommandMemory();
    SettingsStore::setShared(nullptr);
    return 0;
}
