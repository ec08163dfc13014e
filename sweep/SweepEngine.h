#pragma once

#include "echo/PqICMP.h"
#include "settings/MonitorSettings.h"
#include "sweep/WorkerRoom.h"
#include "sweep/pingthd.h"

#include <QObject>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

class TSweepMailbox;

// Runs sweeps without widgets: one echo component and one worker per host,
// all at the same time. What the workers report reaches the engine's own
// thread whole and in order, each worker's reports before its completion.
// The engine owns the components it builds until they are released or it
// goes away; it lives on the thread that uses it.
class TSweepEngine : public QObject {
    Q_OBJECT

public:
    explicit TSweepEngine(QObject *parent = nullptr);
    ~TSweepEngine() override;

    // Sets up one host of a sweep: a new echo component configured from the
    // settings, and a worker that will ping hostText with it, not yet
    // started. Raises EICMPError when the component cannot be built.
    TPqICMP *AddHost(const std::string &hostText, int32_t hostRow, const TMonitorSettings &settings);
    // Starts the workers set up so far, as many as the process's limits
    // leave room for; the others are not started.
    void StartWorkers();
    // Frees a component the owner no longer refers to, at once or, while its
    // worker still runs, when that worker completes.
    void Release(TPqICMP *component);
    // Whether a worker set up has yet to complete.
    bool Running() const;
    // Tells every running component to stop and waits for the workers.
    // Reports not yet delivered are dropped, and no signal follows.
    void Stop();

signals:
    // One echo's report, on the engine's thread.
    void replied(TPqICMP *Sender, int32_t Status, const std::string &IPAddress, int32_t RTT, uint8_t TTL);
    // The same echo whole, just before replied, for owners that count more
    // than the window shows.
    void reported(TPqICMP *Sender, const TEchoReport &report);
    // A worker's run has ended and all its reports have been delivered; the
    // worker is freed when this returns.
    void workerDone(TPingThread *Sender);
    // Once a sweep, after its last worker was started or not: `count`
    // workers could not start, for the reason the message gives to the
    // operator. They have been freed and count as done; their hosts were
    // never pinged.
    void workersNotStarted(int32_t count, const QString &message);
    // The last worker of the sweep has completed.
    void finished();

private:
    void StartSomeWorkers();
    // Starts a worker, or returns why it cannot start.
    TWorkerShortage StartWorker(TPingThread *worker);
    void Complete(TPingThread *worker);
    // Frees a worker that has completed or never started, and its component
    // when that was released meanwhile.
    void Free(TPingThread *worker, TPqICMP *pinger);
    void FinishIfOver();

    TSweepMailbox *Mailbox;
    // Workers set up and not yet completed, with their components.
    std::map<TPingThread *, TPqICMP *> Workers;
    // Workers not yet started, in the order they were set up.
    std::deque<TPingThread *> Unstarted;
    // Released components whose workers still run.
    std::set<TPqICMP *> ReleasedWhenDone;
    // Workers the limits leave room for, counted down as they start.
    TWorkerRoom Room;
    // Workers of this sweep not started so far, and why the first was not.
    int32_t NotStarted = 0;
    TWorkerShortage FirstShortage = TWorkerShortage::None;
    // From the first host set up to the end of the sweep.
    bool Sweeping = false;
};
