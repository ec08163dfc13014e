#pragma once

#include "echo/PqICMP.h"
#include "settings/MonitorSettings.h"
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
    // Starts the workers set up so far.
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
    // A worker's run has ended and all its reports have been delivered; the
    // worker is freed when this returns.
    void workerDone(TPingThread *Sender);
    // The last worker of the sweep has completed.
    void finished();

private:
    void StartSomeWorkers();
    void Complete(TPingThread *worker);

    TSweepMailbox *Mailbox;
    // Workers set up and not yet completed, with their components.
    std::map<TPingThread *, TPqICMP *> Workers;
    // Workers not yet started, in the order they were set up.
    std::deque<TPingThread *> Unstarted;
    // Released components whose workers still run.
    std::set<TPqICMP *> ReleasedWhenDone;
};
