/*
 * Records the CPU the constructing thread spends in each turn of its event loop. The constructor
 * connects to the dispatcher's aboutToBlock, and each signal closes one turn and opens the next.
 * Stop disconnects and then closes the turn under way.
 */
#include "bench/LoopTurnCpu.h"

#include <QAbstractEventDispatcher>
#include <ctime>

namespace {

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // For example, 2 s and 500000 ns gives 2000.5 ms.
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

// The watch begins inside a turn and counts it from here.
LoopTurnCpu::LoopTurnCpu() : TurnStart(ThreadCpuMs())
{
    AboutToBlock =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [this] {
            const double now = ThreadCpuMs();
            TurnMs.push_back(now - TurnStart);
            TurnStart = now;
        });
}

LoopTurnCpu::~LoopTurnCpu() { QObject::disconnect(AboutToBlock); }

std::vector<double> LoopTurnCpu::Stop()
{
    // Disconnecting first keeps a late signal from adding a turn after the last one.
    QObject::disconnect(AboutToBlock);
    TurnMs.push_back(ThreadCpuMs() - TurnStart);
    return TurnMs;
}
