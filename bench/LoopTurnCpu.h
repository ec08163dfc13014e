#pragma once

#include <QMetaObject>
#include <vector>

// The CPU time the calling thread spends in each turn of its event loop, on
// the thread's own CPU clock, so that time the machine holds the thread back
// does not count. A turn ends where the dispatcher is about to block: the
// GLib dispatcher says so before it waits and then dispatches in the same
// call, and says it is awake only where it will not wait, so the span
// between two blocks is the one both dispatchers mark alike. Waiting costs
// the thread no CPU.
class LoopTurnCpu {
public:
    LoopTurnCpu();
    ~LoopTurnCpu();
    LoopTurnCpu(const LoopTurnCpu &) = delete;
    LoopTurnCpu &operator=(const LoopTurnCpu &) = delete;

    // Ends the watch; milliseconds of CPU of each turn, the one under way
    // counted up to now.
    std::vector<double> Stop();

private:
    QMetaObject::Connection AboutToBlock;
    double TurnStart = 0;
    std::vector<double> TurnMs;
};
