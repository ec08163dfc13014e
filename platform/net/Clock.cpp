#include "platform/net/Clock.h"

#include "platform/net/StopSignal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <poll.h>

namespace platform {

namespace {

// A worker sleeps in its own event loop, so that what is posted to its
// thread is delivered as it arrives, without waking it on a schedule. The
// window's thread never does: a sleep there must not run its handlers.
bool SleepDelivering(uint32_t milliseconds)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread() || !QAbstractEventDispatcher::instance())
        return false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The stop signal stays readable once raised, so a stop that comes
    // before the notifier is armed still ends the wait at once.
    QSocketNotifier stop(StopSignalFd(), QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    deadline.start(static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
    loop.exec();
    return true;
}

class SystemClock final : public Clock {
public:
    uint32_t TickCount() override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    void Sleep(uint32_t milliseconds) override
    {
        if (StopRequested() || SleepDelivering(milliseconds))
            return;
        pollfd stop{StopSignalFd(), POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || StopRequested())
                return;
            if (poll(&stop, 1, static_cast<int>(left.count())) > 0)
                return;
        }
    }
};

SystemClock TheSystemClock;
std::atomic<Clock *> Installed{&TheSystemClock};

} // namespace

Clock &CurrentClock() { return *Installed.load(); }

void SetClock(Clock *clock) { Installed.store(clock ? clock : &TheSystemClock); }

uint32_t GetTickCount() { return CurrentClock().TickCount(); }

void Sleep(uint32_t milliseconds) { CurrentClock().Sleep(milliseconds); }

} // namespace platform
