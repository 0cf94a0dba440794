// What showing a streamed answer costs (run it under tests/e2e/run-session):
// a loopback Ollama stand-in streams an answer of a given length at a given
// rate, in tokens of about four characters, into the real panel (Return in
// its input starts the request). Reported per row:
//   - panel_cpu_s_per_1k: CPU seconds of this process per 1000 tokens, from
//     Return to the finished answer on screen, the loopback server's own
//     thread left out;
//   - textarea_cpu_s_per_1k: the same stream shown by a bare Qt Quick
//     TextArea of the result's size that appends what arrived with insert()
//     at most 60 times a second, the reference a text view costs;
//   - ratio: the panel's cost over the reference's;
//   - first_letter_ms: from the first token leaving the server to the first
//     frame that shows a letter of it;
//   - return_to_request_ms: from Return to the request's first byte at the server.
//
//   tests/e2e/run-session -- build/bench/ui/ui_bench --benchmark_filter=Stream
#include "ChatPanel.h"
#include "ChatViewModel.h"
#include "Config.h"
#include "FakePlatform.h"
#include "SettingsStore.h"
#include "TestSettings.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The n-th token of the answer: words of a few letters and a space, a line
// break now and then and a paragraph break every 60 tokens, about four
// characters a token.
std::string token(int n)
{
    static const char *const words[] = {"the", "shipment", "will", "leave", "on", "Thursday", "and",
                                        "reach", "your", "office", "by", "Friday", "afternoon", "as",
                                        "we", "agreed", "during", "our", "call", "today"};
    std::string text = words[n % 20];
    if (n % 60 == 59)
        text += ".\n\n";
    else if (n % 13 == 12)
        text += ",\n";
    else
        text += ' ';
    return text;
}

std::string jsonEscaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

// A loopback Ollama stand-in on a thread of its own, with blocking sockets,
// so that its pacing does not wait for the event loop being measured. Each
// chat request is answered by `tokens` tokens, the i-th sent i/rate seconds
// after the request arrived.
class StreamServer
{
public:
    StreamServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(m_listener, 8);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StreamServer()
    {
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The next chat request's answer.
    void script(int tokens, double rate)
    {
        m_tokens = tokens;
        m_rate = rate;
        m_answered = false;
    }
    bool answered() const { return m_answered; }
    Clock::time_point firstByte() const { return m_firstByte; }
    Clock::time_point firstToken() const { return m_firstToken; }
    double lastSecond() const { return m_lastSecond; } // when the last token left, after the first
    double cpuSeconds() const { return m_cpu; }        // this thread's, while answering the last request

private:
    void serve()
    {
        for (;;) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                return;
            const int one = 1;
            setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // A thread for each connection, which answers its requests one
            // after the other (keep-alive) until the client closes it.
            std::thread([this, connection] {
                while (answer(connection)) {
                }
                close(connection);
            }).detach();
        }
    }

    bool sendAll(int connection, const std::string &bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    bool sendChunk(int connection, const std::string &bytes)
    {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
        return sendAll(connection, size + bytes + "\r\n");
    }

    bool answer(int connection)
    {
        std::string request;
        char buffer[8192];
        size_t headerEnd = std::string::npos;
        Clock::time_point first;
        while (headerEnd == std::string::npos) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            if (request.empty())
                first = Clock::now();
            request.append(buffer, size_t(n));
            headerEnd = request.find("\r\n\r\n");
        }
        const double cpuBefore = threadCpuSeconds();
        size_t contentLength = 0;
        std::string lower = request.substr(0, headerEnd);
        for (char &c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (const size_t at = lower.find("content-length:"); at != std::string::npos)
            contentLength = std::stoul(lower.substr(at + 15));
        while (request.size() < headerEnd + 4 + contentLength) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, size_t(n));
        }
        if (request.rfind("POST /api/chat", 0) != 0) {
            const std::string body = R"({"version":"0.5.0","models":[]})";
            return sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                           + std::to_string(body.size()) + "\r\n\r\n" + body);
        }
        m_firstByte = first;
        if (!sendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n"))
            return false;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < m_tokens; ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(i / m_rate)));
            const std::string line = R"({"model":"bench","message":{"role":"assistant","content":")"
                                     + jsonEscaped(token(i)) + R"("},"done":false})" "\n";
            if (!sendChunk(connection, line))
                return false;
            if (i == 0)
                m_firstToken = Clock::now();
        }
        m_lastSecond = std::chrono::duration<double>(Clock::now() - m_firstToken).count();
        sendChunk(connection, R"({"model":"bench","message":{"role":"assistant","content":""},"done":true})" "\n");
        sendAll(connection, "0\r\n\r\n");
        m_cpu = threadCpuSeconds() - cpuBefore;
        m_answered = true;
        return true;
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_tokens{0};
    std::atomic<double> m_rate{1};
    std::atomic<bool> m_answered{false};
    std::atomic<double> m_cpu{0};
    std::atomic<double> m_lastSecond{0};
    Clock::time_point m_firstByte;
    Clock::time_point m_firstToken;
};

struct Cost
{
    double cpuPer1k = 0;
    double firstLetterMs = 0;
    double returnToRequestMs = 0;
    double rate = 0; // tokens per second as sent
};

// Runs the event loop until `done` answers true, at most `timeoutMs`.
bool spin(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// The first frame after `shows` turned true: the moment it was swapped.
class FirstFrame
{
public:
    FirstFrame(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, &m_context, [this] {
            if (m_armed && !m_seen) {
                m_seen = true;
                m_at = Clock::now();
            }
        });
    }
    void arm() { m_armed = true; }
    bool seen() const { return m_seen; }
    Clock::time_point at() const { return m_at; }

private:
    QObject m_context;
    bool m_armed = false;
    bool m_seen = false;
    Clock::time_point m_at;
};

StreamServer &server()
{
    static auto *instance = new StreamServer;
    return *instance;
}

struct Panel
{
    Panel()
    {
        settings.store().setString(Config::Key::provider, QStringLiteral("ollama"));
        settings.store().setString(Config::Key::ollamaURL, server().url());
    }
    TestSettings settings;
    FakePlatform platform;
    ChatViewModel model{platform.pasteboard()};
    ChatPanel panel{model, platform};
};

Cost panelCost(int tokens, double rate)
{
    static Panel *panel = new Panel;
    ChatViewModel &model = panel->model;
    auto *window = static_cast<QQuickWindow *>(panel->panel.window());
    model.begin(QString(), true);
    model.setCommand(QStringLiteral("tell the customer about the shipment"));
    panel->panel.place(QRectF(100, 600, 2, 16));
    model.requestFocus();
    if (!QTest::qWaitForWindowActive(window, 10000))
        std::fprintf(stderr, "The panel did not become active.\n");
    spin([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == QLatin1String("editor"); },
         5000);
    QTest::qWait(300); // the first frames of the opening are not the stream's

    server().script(tokens, rate);
    FirstFrame frame(window);
    QObject context;
    QObject::connect(&model, &ChatViewModel::resultChanged, &context, [&] {
        if (!model.result().isEmpty())
            frame.arm();
    });
    const double cpuBefore = processCpuSeconds();
    const Clock::time_point pressed = Clock::now();
    QTest::keyClick(window, Qt::Key_Return);
    spin([&] { return model.phase() != ChatViewModel::Phase::generating && server().answered(); },
         int(tokens / rate * 1000) + 30000);
    QTest::qWait(100); // the last frame
    const double cpu = processCpuSeconds() - cpuBefore - server().cpuSeconds();

    Cost cost;
    cost.cpuPer1k = cpu / tokens * 1000;
    cost.firstLetterMs = frame.seen() ? msBetween(server().firstToken(), frame.at()) : -1;
    cost.returnToRequestMs = msBetween(pressed, server().firstByte());
    cost.rate = tokens > 1 ? (tokens - 1) / server().lastSecond() : 0;
    panel->panel.hide();
    QTest::qWait(50);
    return cost;
}

// The reference: a bare TextArea in a ScrollView of the result's size, fed
// by Qt's network access, appending what arrived with insert() on a 60 Hz
// timer that runs while something waits to be shown.
const char *referenceQml = R"(
import QtQuick
import QtQuick.Controls.Fusion
Rectangle {
    width: 480
    height: 375
    color: "#f5f5f5"
    ScrollView {
        x: 20; y: 130; width: 408; height: 190
        TextArea {
            objectName: "area"
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font.pixelSize: 13
            background: null
        }
    }
}
)";

Cost referenceCost(int tokens, double rate)
{
    static QQmlEngine *engine = new QQmlEngine;
    static QQuickWindow *window = new QQuickWindow;
    static QQuickItem *root = [] {
        QQmlComponent component(engine);
        component.setData(referenceQml, QUrl());
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item)
            qFatal("%s", qPrintable(component.errorString()));
        item->setParentItem(window->contentItem());
        window->resize(480, 375);
        return item;
    }();
    QQuickItem *area = root->findChild<QQuickItem *>(QStringLiteral("area"));
    area->setProperty("text", QString());
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "The reference window did not show.\n");
    QTest::qWait(300);

    static QNetworkAccessManager *network = new QNetworkAccessManager;
    server().script(tokens, rate);
    FirstFrame frame(window);
    QString pending;
    QByteArray lines;
    QTimer tick;
    tick.setInterval(16);
    tick.setTimerType(Qt::PreciseTimer);
    const auto showPending = [&] {
        if (pending.isEmpty()) {
            tick.stop();
            return;
        }
        QMetaObject::invokeMethod(area, "insert", Q_ARG(int, area->property("length").toInt()),
                                  Q_ARG(QString, pending));
        pending.clear();
        frame.arm();
    };
    QObject::connect(&tick, &QTimer::timeout, &tick, showPending);

    const double cpuBefore = processCpuSeconds();
    QNetworkRequest request(QUrl(server().url() + QStringLiteral("/api/chat")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network->post(request, R"({"model":"bench","stream":true,"messages":[]})");
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        lines += reply->readAll();
        qsizetype end;
        while ((end = lines.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(lines.left(end)).object();
            lines.remove(0, end + 1);
            pending += line.value(QStringLiteral("message")).toObject().value(QStringLiteral("content")).toString();
        }
        if (!pending.isEmpty() && !tick.isActive()) {
            tick.start();
            showPending();
        }
    });
    spin([&] { return reply->isFinished() && pending.isEmpty() && server().answered(); },
         int(tokens / rate * 1000) + 30000);
    QTest::qWait(100);
    const double cpu = processCpuSeconds() - cpuBefore - server().cpuSeconds();
    reply->deleteLater();

    Cost cost;
    cost.cpuPer1k = cpu / tokens * 1000;
    cost.firstLetterMs = frame.seen() ? msBetween(server().firstToken(), frame.at()) : -1;
    cost.rate = tokens > 1 ? (tokens - 1) / server().lastSecond() : 0;
    window->hide();
    QTest::qWait(50);
    return cost;
}

void BM_StreamIntoPanel(benchmark::State &state)
{
    const double rate = double(state.range(0));
    const int tokens = int(state.range(1));
    for (auto _ : state) {
        const Cost reference = referenceCost(tokens, rate);
        const Cost panel = panelCost(tokens, rate);
        state.counters["panel_cpu_s_per_1k"] = panel.cpuPer1k;
        state.counters["textarea_cpu_s_per_1k"] = reference.cpuPer1k;
        state.counters["ratio"] = reference.cpuPer1k > 0 ? panel.cpuPer1k / reference.cpuPer1k : 0;
        state.counters["first_letter_ms"] = panel.firstLetterMs;
        state.counters["textarea_first_letter_ms"] = reference.firstLetterMs;
        state.counters["return_to_request_ms"] = panel.returnToRequestMs;
        state.counters["sent_tok_per_s"] = panel.rate;
    }
}
BENCHMARK(BM_StreamIntoPanel)
    ->ArgNames({"tok_per_s", "tokens"})
    ->ArgsProduct({{30, 100, 400}, {300, 3000}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
