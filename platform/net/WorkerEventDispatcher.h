#pragma once

#include <QAbstractEventDispatcher>
#include <atomic>

namespace platform {

// The event dispatcher of a thread that only pauses between blocking calls,
// as an echo component's worker does. Qt would give each thread one of its
// own, which aborts the process when its wake-up descriptor cannot be made;
// this one makes its single eventfd before the thread starts, so that a
// thread that cannot have it is simply not started. It keeps no timers and
// no socket notifiers: its thread delivers what is posted to it when it
// pauses (see Clock) or runs an event loop.
class WorkerEventDispatcher final : public QAbstractEventDispatcher {
    Q_OBJECT

public:
    // A dispatcher for QThread::setEventDispatcher, or nullptr with errno
    // set when its eventfd cannot be made.
    static WorkerEventDispatcher *Create();
    ~WorkerEventDispatcher() override;

    // The calling thread's dispatcher when it is one of these.
    static WorkerEventDispatcher *OfCurrentThread();

    // Readable once something has been posted to the thread.
    int WakeFd() const { return WakeEvent; }
    // Delivers what has been posted to the thread, on that thread.
    void DeliverPosted();

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    explicit WorkerEventDispatcher(int wakeFd);

    const int WakeEvent;
    std::atomic<bool> Interrupted{false};
};

} // namespace platform
