// Measures sweeps of 256 loopback hosts through the real main window,
// offscreen and on real ICMP, with fping on the same echoes for comparison.
// Prints one JSON object and a short summary.
#include "bench/BenchProbes.h"
#include "bench/EchoFloor.h"
#include "bench/LoopTurnCpu.h"
#include "bench/ProcessFigures.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"
#include "tests/support/LoopbackHosts.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Hosts = MaxHosts;
constexpr int SweepCount = 3, SweepWait = 200, SweepTimeout = 1000, SweepSize = 64;
constexpr int SweepRuns = 5;

using Figures = std::vector<std::pair<std::string, double>>;

std::map<uint32_t, int> RowsOfHosts()
{
    std::map<uint32_t, int> rows;
    for (int row = 1; row <= Hosts; ++row)
        rows[inet_addr(LoopbackHost(SlotOf(row)).c_str())] = row;
    return rows;
}

// Runs the event loop until done() holds, or the time is up. The loop
// sleeps between events, so waiting costs no CPU of its own.
bool RunUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = BenchClock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || BenchClock::now() > deadline)
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
    return done();
}

void RunFor(int milliseconds)
{
    const auto until = BenchClock::now() + std::chrono::milliseconds(milliseconds);
    RunUntil([&] { return BenchClock::now() >= until; }, milliseconds + 1000);
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

double Figure(const Figures &figures, const std::string &key)
{
    for (const auto &[name, value] : figures)
        if (name == key)
            return value;
    return -1;
}

// The window reads quorvel.ini at start, and writes it at every close: each
// measurement starts from its own settings, with no file from the one before.
void UseSweepSettings(int count, int wait)
{
    QFile::remove(QStringLiteral("quorvel.ini"));
    MonitorSettings = TMonitorSettings{};
    MonitorSettings.pingCount = count;
    MonitorSettings.pingWait = wait;
    MonitorSettings.pingTimeOut = SweepTimeout;
    MonitorSettings.pingSize = SweepSize;
}

bool ShowAndWait(TMainForm &form)
{
    form.show();
    return RunUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 5000);
}

// One sweep through a new window, from the click on 再読込 to the window's
// taking the last worker's completion. A probed sweep watches it from
// outside (when replies arrive and rows are painted, a 5 ms tick for the
// window's lateness), which costs the window's thread CPU of its own; so
// CPU is measured only in sweeps that are not probed.
Figures MeasureOneSweep(bool probed)
{
    UseSweepSettings(SweepCount, SweepWait);
    std::optional<BenchProbes> probes;
    if (probed)
        probes.emplace();
    TMainForm form;
    SetLoopbackHosts(form);
    // Tall enough to show every row, so every report's repaint is seen.
    form.resize(450, (Hosts + 3) * platform::TStringGrid::DefaultRowHeight);
    ShowAndWait(form);
    if (probes)
        probes->WatchPainting(*form.MainViewSGrid);
    RunFor(100);
    if (probes)
        probes->Clear();

    double lateness = 0;
    auto last = BenchClock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = BenchClock::now();
        lateness = std::max(lateness, MillisecondsBetween(last, now) - 5.0);
        last = now;
    });

    std::optional<BenchClock::time_point> end;
    QObject::connect(form.SweepEngine, &TSweepEngine::finished, &form, [&end] { end = BenchClock::now(); });
    const ProcessFigures before = ReadProcessFigures();
    LoopTurnCpu turns;
    if (probed)
        tick.start();
    last = BenchClock::now();
    const auto start = BenchClock::now();
    form.RetrieveBtn->click();
    const double startSweep = MillisecondsBetween(start, BenchClock::now());
    const bool ended = WaitForSweepEnd(form, FullSweepTimeoutMs);
    const ProcessFigures after = ReadProcessFigures();
    const std::vector<double> turnCpu = turns.Stop();
    tick.stop();
    RunFor(100); // the last rows' repaints

    Figures figures;
    if (probes) {
        figures.push_back({"ui_lateness_ms", lateness});
        const auto lastStart = probes->LastStart();
        figures.push_back({"last_worker_start_ms", lastStart ? MillisecondsBetween(start, *lastStart) : -1});
        const auto latencies = probes->ArrivalToRepaint(RowsOfHosts());
        figures.push_back({"repaint_p50_ms", Percentile(latencies, 0.50)});
        figures.push_back({"repaint_p99_ms", Percentile(latencies, 0.99)});
        figures.push_back({"repaint_samples", static_cast<double>(latencies.size())});
        return figures;
    }
    const double sweep = ended && end ? MillisecondsBetween(start, *end) / 1000.0 : -1;
    figures.push_back({"sweep_s", sweep});
    figures.push_back({"sweep_ratio", sweep / (SweepCount * SweepWait / 1000.0)});
    figures.push_back({"cpu_s", after.CpuSeconds - before.CpuSeconds});
    figures.push_back({"cpu_window_s", after.ThreadCpuSeconds - before.ThreadCpuSeconds});
    figures.push_back({"start_sweep_ms", startSweep});
    figures.push_back({"turn_cpu_worst_ms", Percentile(turnCpu, 1.0)});
    figures.push_back({"turn_cpu_p99_ms", Percentile(turnCpu, 0.99)});
    figures.push_back({"turn_samples", static_cast<double>(turnCpu.size())});
    // Beside cpu_window_s: how much of the thread's CPU the turns account for.
    figures.push_back({"turn_cpu_sum_s", std::accumulate(turnCpu.begin(), turnCpu.end(), 0.0) / 1000.0});
    return figures;
}

// The median of each figure over the runs.
void AddMedians(Figures &figures, const std::vector<Figures> &runs)
{
    for (const auto &[name, value] : runs.front()) {
        std::vector<double> values;
        for (const Figures &run : runs)
            values.push_back(Figure(run, name));
        figures.push_back({name, Percentile(values, 0.5)});
    }
}

// This machine now and then holds a thread back for tens of milliseconds,
// whatever the thread does (see idle_lateness_ms); one sweep can meet such
// a hold-up or not. So the sweep runs several times, each figure is the
// median of the runs, and the worst of any run is kept beside it. Sweeps
// measured and sweeps probed alternate.
void MeasureSweeps(Figures &figures)
{
    std::vector<Figures> measured, probed;
    for (int run = 0; run < SweepRuns; ++run) {
        measured.push_back(MeasureOneSweep(false));
        probed.push_back(MeasureOneSweep(true));
    }
    AddMedians(figures, measured);
    AddMedians(figures, probed);
    double worst = 0, worstTurn = 0;
    for (int run = 0; run < SweepRuns; ++run) {
        worst = std::max(worst, Figure(probed[static_cast<size_t>(run)], "ui_lateness_ms"));
        worstTurn = std::max(worstTurn, Figure(measured[static_cast<size_t>(run)], "turn_cpu_worst_ms"));
    }
    figures.push_back({"ui_lateness_worst_ms", worst});
    figures.push_back({"turn_cpu_worst_run_ms", worstTurn});
    figures.push_back({"sweep_runs", static_cast<double>(SweepRuns)});
}

// The same 5 ms tick as in the sweep, on a thread that does nothing else
// and runs no event loop: how late this machine wakes a sleeping thread.
void MeasureIdleLateness(Figures &figures, double seconds)
{
    double lateness = 0;
    const auto until = BenchClock::now() + std::chrono::duration<double>(seconds);
    while (BenchClock::now() < until) {
        const auto before = BenchClock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lateness = std::max(lateness, MillisecondsBetween(before, BenchClock::now()) - 5.0);
    }
    figures.push_back({"idle_lateness_ms", lateness});
}

// fping's run with its figures; false when it did not ping every host.
bool RunFping(const QString &fping, double &wall, double &cpu)
{
    QProcess process;
    const ProcessFigures before = ReadProcessFigures();
    const auto start = BenchClock::now();
    process.start(fping,
                  {"-C", "3", "-q", "-p", "200", "-t", "200", "-i", "0", "-b", "64", "-g", "127.0.0.1", "127.0.1.0"});
    const bool finished = process.waitForFinished(60000);
    wall = SecondsSince(start);
    cpu = ReadProcessFigures().ChildCpuSeconds - before.ChildCpuSeconds;
    // Exit status 0: every host answered.
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    std::fprintf(stderr, "fping failed (exit %d): %s\n", process.exitCode(),
                 process.readAllStandardError().left(400).constData());
    return false;
}

void MeasureFping(Figures &figures)
{
    const QString fping = QStandardPaths::findExecutable("fping");
    if (fping.isEmpty())
        return;
    std::vector<double> walls, cpus;
    for (int run = 0; run < SweepRuns; ++run) {
        double wall = 0, cpu = 0;
        if (!RunFping(fping, wall, cpu))
            return;
        walls.push_back(wall);
        cpus.push_back(cpu);
    }
    const double wall = Percentile(walls, 0.5), cpu = Percentile(cpus, 0.5);
    figures.push_back({"fping_wall_s", wall});
    figures.push_back({"fping_cpu_s", cpu});
    figures.push_back({"wall_ratio_vs_fping", wall > 0 ? Figure(figures, "sweep_s") / wall : -1});
    figures.push_back({"cpu_ratio_vs_fping", cpu > 0 ? Figure(figures, "cpu_s") / cpu : -1});
}

// A control file listing every loopback host with the sweep's settings, as
// the window writes it.
void WriteSweepControlFile(int count, int wait)
{
    UseSweepSettings(count, wait);
    TMainForm form;
    SetLoopbackHosts(form);
    form.close();
}

// quorvel-sweep on the same hosts and echoes, as cron would run it; its CPU
// includes its broker's. Figures are medians of the runs, named prefix_*.
void MeasureSweepCommand(Figures &figures, const std::string &prefix, const QStringList &arguments)
{
    WriteSweepControlFile(SweepCount, SweepWait);
    std::vector<double> walls, cpus;
    for (int run = 0; run < SweepRuns; ++run) {
        QProcess process;
        process.setWorkingDirectory(QDir::currentPath());
        const ProcessFigures before = ReadProcessFigures();
        const auto start = BenchClock::now();
        process.start(QStringLiteral(QUORVEL_SWEEP_PROGRAM), arguments);
        const bool finished = process.waitForFinished(60000);
        walls.push_back(SecondsSince(start));
        cpus.push_back(ReadProcessFigures().ChildCpuSeconds - before.ChildCpuSeconds);
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "quorvel-sweep failed (exit %d): %s\n", process.exitCode(),
                         process.readAllStandardError().left(400).constData());
            return;
        }
    }
    const double cpu = Percentile(cpus, 0.5), fping = Figure(figures, "fping_cpu_s");
    figures.push_back({prefix + "_wall_s", Percentile(walls, 0.5)});
    figures.push_back({prefix + "_cpu_s", cpu});
    figures.push_back({prefix + "_cpu_ratio_vs_fping", fping > 0 ? cpu / fping : -1});
}

// The same echoes from the echo library alone, a plain thread per host.
void MeasureEchoFloor(Figures &figures)
{
    std::vector<uint32_t> hosts;
    for (int row = 1; row <= Hosts; ++row)
        hosts.push_back(inet_addr(LoopbackHost(SlotOf(row)).c_str()));
    std::vector<double> cpus;
    for (int run = 0; run < SweepRuns; ++run)
        cpus.push_back(EchoFloorCpuSeconds(hosts, SweepCount, SweepWait, SweepTimeout, SweepSize));
    if (*std::min_element(cpus.begin(), cpus.end()) < 0) {
        std::fprintf(stderr, "a host did not answer the floor's echoes\n");
        return;
    }
    const double cpu = Percentile(cpus, 0.5), fping = Figure(figures, "fping_cpu_s");
    figures.push_back({"floor_cpu_s", cpu});
    figures.push_back({"floor_cpu_ratio_vs_fping", fping > 0 ? cpu / fping : -1});
}

void MeasureCloseMidSweep(Figures &figures)
{
    UseSweepSettings(3, 60000);
    auto *form = new TMainForm;
    SetLoopbackHosts(*form);
    ShowAndWait(*form);
    form->RetrieveBtn->click();
    RunUntil([&] { return form->MainViewSGrid->Cell(AttemptColumn, Hosts) == "1"; }, 30000);
    const auto start = BenchClock::now();
    form->close();
    delete form;
    figures.push_back({"close_ms", MillisecondsBetween(start, BenchClock::now())});
}

// The child shows the window once and reports when it is painted.
int StartupChild(int argc, char **argv)
{
    QApplication application(argc, argv);
    platform::Application::StartRecording();
    auto *form = new TMainForm;
    struct FirstPaint : QObject {
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                std::puts("shown");
                std::fflush(stdout);
                std::_Exit(0);
            }
            return false;
        }
    } firstPaint;
    form->installEventFilter(&firstPaint);
    form->show();
    return application.exec();
}

void MeasureStartup(Figures &figures, const QString &self)
{
    WriteSweepControlFile(1, 1000);
    QProcess child;
    child.setWorkingDirectory(QDir::currentPath());
    const auto start = BenchClock::now();
    child.start(self, {"--startup-child"});
    const bool shown = child.waitForReadyRead(30000) && child.readAll().startsWith("shown");
    figures.push_back({"startup_ms", shown ? MillisecondsBetween(start, BenchClock::now()) : -1});
    child.waitForFinished(5000);
}

// idleThreads: the process's threads before any sweep ran.
void MeasureSoak(Figures &figures, int sweeps, int idleThreads)
{
    UseSweepSettings(1, 10);
    TMainForm form;
    SetLoopbackHosts(form);
    ProcessFigures first;
    for (int sweep = 1; sweep <= sweeps; ++sweep) {
        form.RetrieveBtn->click();
        if (!WaitForSweepEnd(form, FullSweepTimeoutMs))
            std::fprintf(stderr, "soak: sweep %d did not end\n", sweep);
        // The workers' threads end just after their last report.
        RunUntil([&] { return ReadProcessFigures().Threads <= idleThreads; }, 10000);
        if (sweep == 1)
            first = ReadProcessFigures();
    }
    const ProcessFigures last = ReadProcessFigures();
    figures.push_back({"soak_sweeps", static_cast<double>(sweeps)});
    figures.push_back({"soak_rss_first_mib", first.RssMiB});
    figures.push_back({"soak_rss_last_mib", last.RssMiB});
    figures.push_back({"soak_threads_first", static_cast<double>(first.Threads)});
    figures.push_back({"soak_threads_last", static_cast<double>(last.Threads)});
    figures.push_back({"soak_fds_first", static_cast<double>(first.OpenFds)});
    figures.push_back({"soak_fds_last", static_cast<double>(last.OpenFds)});
}

void Print(const Figures &figures)
{
    std::string json = "{";
    for (const auto &[name, value] : figures) {
        if (json.size() > 1)
            json += ", ";
        char number[64];
        std::snprintf(number, sizeof number, "%.4g", value);
        json += "\"" + name + "\": " + number;
    }
    std::printf("%s}\n\n", json.c_str());
    std::printf("sweep of %d hosts x %d echoes, median of %.0f runs: %.3f s (%.3f of the ideal %.1f s; the last "
                "worker started after %.1f ms), %.3f CPU s (%.3f on the window's thread)\n",
                Hosts, SweepCount, Figure(figures, "sweep_runs"), Figure(figures, "sweep_s"),
                Figure(figures, "sweep_ratio"), SweepCount * SweepWait / 1000.0,
                Figure(figures, "last_worker_start_ms"), Figure(figures, "cpu_s"), Figure(figures, "cpu_window_s"));
    if (Figure(figures, "fping_wall_s") >= 0)
        std::printf("fping on the same echoes: %.3f s, %.3f CPU s (ours %.2f x the time, %.2f x the CPU)\n",
                    Figure(figures, "fping_wall_s"), Figure(figures, "fping_cpu_s"),
                    Figure(figures, "wall_ratio_vs_fping"), Figure(figures, "cpu_ratio_vs_fping"));
    if (Figure(figures, "command_cpu_s") >= 0)
        std::printf("quorvel-sweep on the same echoes: %.3f s, %.3f CPU s (%.2f x fping's CPU); the echo library "
                    "alone, a plain thread per host: %.3f CPU s (%.2f x)\n",
                    Figure(figures, "command_wall_s"), Figure(figures, "command_cpu_s"),
                    Figure(figures, "command_cpu_ratio_vs_fping"), Figure(figures, "floor_cpu_s"),
                    Figure(figures, "floor_cpu_ratio_vs_fping"));
    if (Figure(figures, "command_json_cpu_s") >= 0)
        std::printf("quorvel-sweep --format json: %.3f s, %.3f CPU s (%.2f x fping's CPU)\n",
                    Figure(figures, "command_json_wall_s"), Figure(figures, "command_json_cpu_s"),
                    Figure(figures, "command_json_cpu_ratio_vs_fping"));
    std::printf(
        "window thread CPU per event-loop turn: worst %.1f ms (worst run %.1f ms), p99 %.1f ms, of %.0f turns\n",
        Figure(figures, "turn_cpu_worst_ms"), Figure(figures, "turn_cpu_worst_run_ms"),
        Figure(figures, "turn_cpu_p99_ms"), Figure(figures, "turn_samples"));
    std::printf("window blocked at most %.1f ms (worst run %.1f ms; an idle thread here wakes up to %.1f ms late); "
                "reply to repaint p50 %.1f ms, p99 %.1f ms\n",
                Figure(figures, "ui_lateness_ms"), Figure(figures, "ui_lateness_worst_ms"),
                Figure(figures, "idle_lateness_ms"), Figure(figures, "repaint_p50_ms"),
                Figure(figures, "repaint_p99_ms"));
    std::printf("close mid-sweep %.1f ms; start-up with %d hosts %.1f ms; peak memory %.1f MiB\n",
                Figure(figures, "close_ms"), Hosts, Figure(figures, "startup_ms"), Figure(figures, "peak_rss_mib"));
    std::printf("soak of %.0f sweeps: RSS %.1f -> %.1f MiB, threads %.0f -> %.0f, fds %.0f -> %.0f\n",
                Figure(figures, "soak_sweeps"), Figure(figures, "soak_rss_first_mib"),
                Figure(figures, "soak_rss_last_mib"), Figure(figures, "soak_threads_first"),
                Figure(figures, "soak_threads_last"), Figure(figures, "soak_fds_first"),
                Figure(figures, "soak_fds_last"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::string(argv[1]) == "--startup-child")
        return StartupChild(argc, argv);
    QApplication application(argc, argv);
    platform::Application::StartRecording();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    Figures figures;
    const int idleThreads = ReadProcessFigures().Threads;
    std::fprintf(stderr, "sweep of %d loopback hosts...\n", Hosts);
    MeasureIdleLateness(figures, 3.0);
    MeasureSweeps(figures);
    figures.push_back({"peak_rss_mib", ReadProcessFigures().PeakRssMiB});
    MeasureFping(figures);
    std::fprintf(stderr, "quorvel-sweep and the echo library alone...\n");
    MeasureSweepCommand(figures, "command", {});
    MeasureSweepCommand(figures, "command_json", {QStringLiteral("--format"), QStringLiteral("json")});
    MeasureEchoFloor(figures);
    std::fprintf(stderr, "closing mid-sweep...\n");
    MeasureCloseMidSweep(figures);
    std::fprintf(stderr, "start-up...\n");
    MeasureStartup(figures, QCoreApplication::applicationFilePath());
    const int soakSweeps = argc > 1 ? std::atoi(argv[1]) : 100;
    std::fprintf(stderr, "soak of %d sweeps...\n", soakSweeps);
    MeasureSoak(figures, soakSweeps, idleThreads);
    Print(figures);
    const QStringList messages = platform::Application::Messages();
    for (const QString &message : messages)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    return messages.isEmpty() ? 0 : 1;
}
