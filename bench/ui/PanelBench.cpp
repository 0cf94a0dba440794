// Benchmarks of the writing panel on a real display (run it under
// tests/e2e/run-session): the time from showing the panel to its first
// frame on screen, and the resident memory the panel adds to the process.
// Qt Quick's software renderer is used, as Varnelo does, unless
// QT_QUICK_BACKEND names another.
#include "ChatPanel.h"
#include "ChatViewModel.h"
#include "FakePlatform.h"
#include "TestSettings.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

// The process's resident memory in MiB, from /proc/self/statm.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Runs the event loop until the window shows a frame; answers the time taken.
double showAndWaitForFrame(ChatPanel &panel)
{
    auto *window = static_cast<QQuickWindow *>(panel.window());
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    panel.place(QRectF(100, 500, 2, 16));
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

void hideAndSettle(ChatPanel &panel)
{
    panel.hide();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Panel
{
    TestSettings settings;
    FakePlatform platform;
    ChatViewModel model{platform.pasteboard()};
    ChatPanel panel{model, platform};
};

// Creating the panel and showing it once: resident memory before and after.
void BM_PanelMemory(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMiB();
        auto panel = std::make_unique<Panel>();
        const double created = residentMiB();
        const double firstShow = showAndWaitForFrame(panel->panel);
        const double shown = residentMiB();
        state.counters["first_show_ms"] = firstShow * 1000;
        state.counters["rss_before_MiB"] = before;
        state.counters["created_added_MiB"] = created - before;
        state.counters["shown_added_MiB"] = shown - before;
        hideAndSettle(panel->panel);
        // The panel lives for the whole program; it is not destroyed here.
        panel.release();
    }
}
BENCHMARK(BM_PanelMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// From show to the first frame, for the panel that already exists and was
// hidden, as every opening after the first one.
void BM_PanelShowToFirstFrame(benchmark::State &state)
{
    static Panel *panel = new Panel;
    showAndWaitForFrame(panel->panel);
    hideAndSettle(panel->panel);
    for (auto _ : state) {
        state.SetIterationTime(showAndWaitForFrame(panel->panel));
        state.PauseTiming();
        hideAndSettle(panel->panel);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelShowToFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
