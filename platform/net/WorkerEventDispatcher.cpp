/*
 * Implements a Qt event dispatcher whose only wake source is one non-blocking eventfd. wakeUp and
 * interrupt add to its counter; processEvents drains it, sends posted events and, when asked to
 * wait, blocks in poll until the counter is non-zero again. Timers and socket notifiers are
 * refused with a warning.
 */
#include "platform/net/WorkerEventDispatcher.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

WorkerEventDispatcher *WorkerEventDispatcher::Create()
{
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd < 0 ? nullptr : new WorkerEventDispatcher(fd);
}

WorkerEventDispatcher::WorkerEventDispatcher(int wakeFd) : WakeEvent(wakeFd) {}

WorkerEventDispatcher::~WorkerEventDispatcher() { close(WakeEvent); }

WorkerEventDispatcher *WorkerEventDispatcher::OfCurrentThread()
{
    return qobject_cast<WorkerEventDispatcher *>(QAbstractEventDispatcher::instance());
}

void WorkerEventDispatcher::DeliverPosted()
{
    uint64_t count = 0;
    // The read resets the counter to zero before delivery, so anything posted during
    // sendPostedEvents leaves the eventfd readable for the next wait.
    [[maybe_unused]] const ssize_t got = read(WakeEvent, &count, sizeof count);
    QCoreApplication::sendPostedEvents();
}

bool WorkerEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Cleared before delivering, so an interrupt raised during delivery is seen below and keeps
    // this call from blocking.
    Interrupted.store(false);
    emit awake();
    DeliverPosted();
    if (!flags.testFlag(QEventLoop::WaitForMoreEvents) || Interrupted.load())
        return false;
    emit aboutToBlock();
    // What is posted from here on, or an interrupt, makes the eventfd
    // readable; the caller delivers it on its next call.
    pollfd wake{WakeEvent, POLLIN, 0};
    // Only EINTR restarts the wait; any other poll error returns at once.
    while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

void WorkerEventDispatcher::registerSocketNotifier(QSocketNotifier *)
{
    qWarning("a worker's thread has no socket notifiers");
}

void WorkerEventDispatcher::unregisterSocketNotifier(QSocketNotifier *) {}

void WorkerEventDispatcher::registerTimer(int, qint64, Qt::TimerType, QObject *)
{
    qWarning("a worker's thread has no timers");
}

bool WorkerEventDispatcher::unregisterTimer(int) { return false; }

bool WorkerEventDispatcher::unregisterTimers(QObject *) { return false; }

QList<QAbstractEventDispatcher::TimerInfo> WorkerEventDispatcher::registeredTimers(QObject *) const { return {}; }

int WorkerEventDispatcher::remainingTime(int) { return -1; }

void WorkerEventDispatcher::wakeUp()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(WakeEvent, &one, sizeof one);
}

void WorkerEventDispatcher::interrupt()
{
    Interrupted.store(true);
    wakeUp();
}

} // namespace platform
