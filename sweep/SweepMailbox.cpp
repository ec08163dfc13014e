#include "sweep/SweepMailbox.h"

#include "platform/net/StopSignal.h"

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The UI thread's work per turn of its event loop: paint and input get their
// turn in between however fast the workers report.
constexpr auto DeliveryBudget = std::chrono::milliseconds(5);

int NewEventFd()
{
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        throw std::runtime_error("eventfd failed");
    return fd;
}

void Raise(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
}

void Lower(int fd)
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
}

} // namespace

TSweepMailbox::TSweepMailbox(QObject *parent) : QObject(parent), WakeFd(NewEventFd())
{
    try {
        RoomFd = NewEventFd();
    } catch (...) {
        close(WakeFd);
        throw;
    }
    Raise(RoomFd);
    Notifier = new QSocketNotifier(WakeFd, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TSweepMailbox::Deliver);
}

TSweepMailbox::~TSweepMailbox()
{
    close(RoomFd);
    close(WakeFd);
}

void TSweepMailbox::Post(std::function<void()> work)
{
    std::unique_lock guard(Lock);
    while (Queue.size() >= Capacity && !platform::StopRequested()) {
        guard.unlock();
        WaitForRoom();
        guard.lock();
    }
    const bool wasEmpty = Queue.empty();
    Queue.push_back(std::move(work));
    if (Queue.size() == Capacity)
        Lower(RoomFd);
    guard.unlock();
    if (wasEmpty)
        Raise(WakeFd);
}

// The room signal is raised and lowered under the lock as the queue leaves
// and reaches its bound, so room made after the caller saw the queue full
// wakes it, and the stop signal stays readable once raised.
void TSweepMailbox::WaitForRoom() const
{
    pollfd waits[2] = {{RoomFd, POLLIN, 0}, {platform::StopSignalFd(), POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
}

void TSweepMailbox::Discard()
{
    std::lock_guard guard(Lock);
    if (Queue.size() >= Capacity)
        Raise(RoomFd);
    Queue.clear();
}

size_t TSweepMailbox::Queued() const
{
    std::lock_guard guard(Lock);
    return Queue.size();
}

void TSweepMailbox::Deliver()
{
    Lower(WakeFd);
    const auto budget = std::chrono::steady_clock::now() + DeliveryBudget;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard guard(Lock);
            if (Queue.empty())
                return;
            if (std::chrono::steady_clock::now() >= budget) {
                // The rest at the next turn.
                Raise(WakeFd);
                return;
            }
            work = std::move(Queue.front());
            Queue.pop_front();
            if (Queue.size() + 1 == Capacity)
                Raise(RoomFd);
        }
        work();
    }
}
