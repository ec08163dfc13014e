#include "sweep/SweepEngine.h"

#include "echo/PqICMP.h"
#include "platform/net/StopSignal.h"
#include "platform/net/WorkerEventDispatcher.h"
#include "settings/EchoSettings.h"
#include "sweep/SweepMailbox.h"
#include "sweep/pingthd.h"

#include <cerrno>
#include <chrono>
#include <utility>

TSweepEngine::TSweepEngine(QObject *parent) : QObject(parent), Mailbox(new TSweepMailbox(this)) {}

TSweepEngine::~TSweepEngine() { Stop(); }

TPqICMP *TSweepEngine::AddHost(const std::string &hostText, int32_t hostRow, const TMonitorSettings &settings)
{
    auto *pinger = new TPqICMP(this);
    pinger->OnReply = [this, pinger](QObject *, int32_t, const std::string &, int32_t, uint8_t) {
        Mailbox->Post([this, pinger, report = pinger->CurrentReport()] {
            // replied last: the window's handler may run a nested event loop
            // in which the engine goes away.
            emit reported(pinger, report);
            emit replied(pinger, report.Status, report.IPAddress, report.RTT(), report.TTL);
        });
    };
    const TEchoSettings echo = EchoSettingsOf(settings);
    pinger->NumberOfPings = echo.NumberOfPings;
    pinger->Delay = echo.Delay;
    pinger->Timeout = echo.Timeout;
    pinger->BlockSize = echo.BlockSize;
    pinger->TTL = echo.TTL;

    auto *worker = new TPingThread(hostText, hostRow, pinger);
    worker->OnTerminate = [this, worker] { Mailbox->Post([this, worker] { Complete(worker); }); };
    Workers.emplace(worker, pinger);
    Unstarted.push_back(worker);
    Sweeping = true;
    return pinger;
}

void TSweepEngine::StartWorkers()
{
    Room = WorkerRoom();
    StartSomeWorkers();
}

// Starting a thread costs its starter some tens of microseconds, more on a
// busy machine; hundreds in one go could keep a window from answering. So
// the workers start for 3 ms per turn of the event loop: a turn then costs
// the window's thread 4 ms of CPU at most, and the last of 256 hosts still
// starts some 10 ms after the first.
void TSweepEngine::StartSomeWorkers()
{
    constexpr int WorkerStartBudgetMs = 3;
    const auto budget = std::chrono::steady_clock::now() + std::chrono::milliseconds(WorkerStartBudgetMs);
    while (!Unstarted.empty()) {
        TPingThread *worker = Unstarted.front();
        Unstarted.pop_front();
        if (const TWorkerShortage shortage = StartWorker(worker); shortage != TWorkerShortage::None) {
            if (NotStarted++ == 0)
                FirstShortage = shortage;
            Free(worker, Workers.at(worker));
            Workers.erase(worker);
        }
        if (std::chrono::steady_clock::now() >= budget)
            break;
    }
    if (!Unstarted.empty()) {
        QMetaObject::invokeMethod(this, &TSweepEngine::StartSomeWorkers, Qt::QueuedConnection);
        return;
    }
    if (NotStarted > 0) {
        const int32_t count = std::exchange(NotStarted, 0);
        emit workersNotStarted(count, NotStartedMessage(FirstShortage, count));
    }
    FinishIfOver();
}

TWorkerShortage TSweepEngine::StartWorker(TPingThread *worker)
{
    if (Room.Workers <= 0)
        return Room.Limit;
    platform::WorkerEventDispatcher *events = platform::WorkerEventDispatcher::Create();
    if (!events)
        return errno == EMFILE ? TWorkerShortage::Descriptors : TWorkerShortage::ThreadStart;
    worker->setEventDispatcher(events);
    worker->start();
    // A thread the system would not create is neither running nor finished;
    // Qt has said why on standard error.
    if (!worker->isRunning() && !worker->isFinished()) {
        // Only a thread that ran frees its dispatcher.
        delete events;
        return TWorkerShortage::ThreadStart;
    }
    --Room.Workers;
    return TWorkerShortage::None;
}

void TSweepEngine::Release(TPqICMP *component)
{
    if (!component)
        return;
    for (const auto &[worker, pinger] : Workers)
        if (pinger == component) {
            ReleasedWhenDone.insert(component);
            return;
        }
    delete component;
}

bool TSweepEngine::Running() const { return !Workers.empty(); }

void TSweepEngine::Complete(TPingThread *worker)
{
    const auto found = Workers.find(worker);
    if (found == Workers.end())
        return;
    TPqICMP *pinger = found->second;
    Workers.erase(found);
    // The worker posted this as its last act; its thread is as good as done.
    worker->wait();
    emit workerDone(worker);
    Free(worker, pinger);
    FinishIfOver();
}

void TSweepEngine::Free(TPingThread *worker, TPqICMP *pinger)
{
    delete worker;
    if (ReleasedWhenDone.erase(pinger))
        delete pinger;
}

// A handler of this sweep's signals may run a nested event loop, in which
// the sweep can end and the next one start; the end is signalled once.
void TSweepEngine::FinishIfOver()
{
    if (!Sweeping || !Workers.empty())
        return;
    Sweeping = false;
    emit finished();
}

void TSweepEngine::Stop()
{
    if (Workers.empty())
        return;
    Unstarted.clear();
    NotStarted = 0;
    Sweeping = false;
    platform::RequestStop();
    for (const auto &[worker, pinger] : Workers)
        worker->wait();
    // Every worker posted its completion last; what is still queued is for
    // an owner that no longer waits for it.
    Mailbox->Discard();
    for (const auto &[worker, pinger] : Workers)
        Free(worker, pinger);
    Workers.clear();
    platform::ClearStop();
}
