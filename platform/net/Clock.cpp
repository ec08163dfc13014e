#include "platform/net/Clock.h"

#include "platform/net/StopSignal.h"
#include "platform/net/WorkerEventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <poll.h>

namespace platform {

namespace {

// Waits on the stop signal until the time is up. A worker's thread also
// wakes for what is posted to it and delivers it at once, so that its
// pause takes one wait instead of waking on a schedule; the window's thread
// never does: a sleep there must not run its handlers.
void SleepUnlessStopped(uint32_t milliseconds)
{
    WorkerEventDispatcher *events = WorkerEventDispatcher::OfCurrentThread();
    // poll skips a negative descriptor.
    pollfd waits[2] = {{StopSignalFd(), POLLIN, 0}, {events ? events->WakeFd() : -1, POLLIN, 0}};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || StopRequested())
            return;
        if (poll(waits, 2, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX))) > 0 && waits[1].revents)
            events->DeliverPosted();
    }
}

class SystemClock final : public Clock {
public:
    uint32_t TickCount() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    void Sleep(uint32_t milliseconds) override { SleepUnlessStopped(milliseconds); }
};

SystemClock TheSystemClock;
std::atomic<Clock *> Installed{&TheSystemClock};

} // namespace

Clock &CurrentClock() { return *Installed.load(); }

void SetClock(Clock *clock) { Installed.store(clock ? clock : &TheSystemClock); }

uint32_t GetTickCount() { return CurrentClock().TickCount(); }

void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

} // namespace platform
