#pragma once

#include <QObject>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

class QSocketNotifier;

// Carries work from the sweep's workers to the UI thread, in the order each
// worker posted it. The queue and its wake-up are our own (a mutex and an
// eventfd), so the hand-over is visible to the thread sanitizer, which cannot
// see into Qt's own event queue. The queue is bounded and the UI thread
// takes from it a few milliseconds at a time, so that workers that report
// faster than the window can paint neither hold the window up nor fill the
// memory.
class TSweepMailbox : public QObject {
    Q_OBJECT

public:
    // The most work queued at once; a worker that finds the queue full waits
    // for room.
    static constexpr size_t Capacity = 1024;

    explicit TSweepMailbox(QObject *parent);
    ~TSweepMailbox() override;

    // A worker's thread: queues work to run on the UI thread, once there is
    // room. A stop request ends the wait: the worker is on its way out, and
    // the little it still posts goes in over the bound.
    void Post(std::function<void()> work);
    // UI thread: drops what is queued and not yet run.
    void Discard();
    // Work queued and not yet taken.
    size_t Queued() const;

private:
    void Deliver();
    void WaitForRoom() const;

    mutable std::mutex Lock;
    std::deque<std::function<void()>> Queue;
    // Readable while work waits for the UI thread.
    int WakeFd;
    // Readable while the queue has room, so that a worker can wait for room
    // and the stop signal at once.
    int RoomFd;
    QSocketNotifier *Notifier;
};
