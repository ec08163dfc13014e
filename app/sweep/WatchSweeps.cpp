/*
 * Runs the watch loop. Each round copies the host list, sweeps it and feeds the hosts' outcomes to
 * a THostStateTracker; each change becomes an output line and an optional command run. The
 * textfile is then written and the loop waits for the next start. Sweep and textfile troubles pass
 * through TOnceSaid, so a repeat is not said again.
 */
#include "app/sweep/WatchSweeps.h"

#include "app/sweep/ChangeEvent.h"
#include "app/sweep/HeadlessSweep.h"
#include "app/sweep/HostState.h"
#include "platform/process/ChangeCommand.h"
#include "platform/process/TerminationSignals.h"
#include "platform/text/Cp932.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

std::vector<THostOutcome> OutcomesOf(const std::vector<TSweptHost> &hosts)
{
    std::vector<THostOutcome> outcomes;
    for (const TSweptHost &host : hosts)
        outcomes.push_back({platform::FromCp932(host.Host).toStdString(), platform::FromCp932(host.Note).toStdString(),
                            HostStateOf(host.Attempts, host.Answered(), host.UnknownName)});
    return outcomes;
}

// A trouble that every sweep would meet again is said when it first comes,
// not at every sweep.
class TOnceSaid {
public:
    explicit TOnceSaid(std::ostream &err) : Err(err) {}
    // Says what is not what was said last; empty text once the trouble is
    // gone, so that its return is said again.
    void Say(const QString &failure)
    {
        // Failures A, A, empty, A are said as A, nothing, nothing, then A again.
        if (!failure.isEmpty() && failure != Last)
            SaySweepError(Err, failure);
        Last = failure;
    }

private:
    std::ostream &Err;
    QString Last;
};

// Until the deadline or a termination signal, whichever comes first; the
// change command's runs are reaped meanwhile.
void WaitUntil(const QDeadlineTimer &deadline, const platform::TTerminationSignals &termination)
{
    if (termination.Received() || deadline.hasExpired())
        return;
    QEventLoop wait;
    // A nested event loop, rather than a sleep, lets the change command's finished runs be reaped
    // and the termination signal wake the wait.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&termination, &platform::TTerminationSignals::received, &wait, &QEventLoop::quit);
    timer.start(static_cast<int>(deadline.remainingTime()));
    wait.exec();
}

} // namespace

int WatchSweeps(const TSweepOptions &options, const TSweepReport &list,
                const platform::TTerminationSignals &termination, std::ostream &out, std::ostream &err)
{
    std::unique_ptr<platform::TChangeCommand> command;
    if (!options.OnChange.isEmpty())
        command = std::make_unique<platform::TChangeCommand>(options.OnChange.toStdString(),
                                                             [&err](const std::string &message) {
                                                                 err << message << '\n' << std::flush;
                                                             });
    THostStateTracker tracker;
    TOnceSaid textfileFailure(err);
    TOnceSaid sweepFailure(err);
    while (!termination.Received()) {
        // The deadline is taken before the sweep, so intervals run start to start; the 64-bit
        // product keeps large second counts from overflowing.
        const QDeadlineTimer next(static_cast<qint64>(*options.WatchSeconds) * 1000, Qt::PreciseTimer);
        // Each sweep starts from a fresh copy of the list, so counts from the previous sweep never
        // carry over.
        TSweepReport report = list;
        std::ostringstream notPinged;
        const bool everyHostPinged = SweepHosts(report, termination, notPinged);
        // A sweep cut short by the signal is neither reported nor written to the textfile.
        if (termination.Received())
            break;
        sweepFailure.Say(QString::fromStdString(notPinged.str()).trimmed());
        // A host left without its worker would read as down.
        if (everyHostPinged) {
            // One timestamp serves every change of this sweep, so their lines and command runs
            // agree.
            const QDateTime seen = QDateTime::currentDateTimeUtc();
            for (const THostChange &change : tracker.Update(OutcomesOf(report.Hosts))) {
                out << (options.Format == TSweepFormat::Json ? ChangeEventJson(change, seen)
                                                             : ChangeEventText(change, seen))
                    << '\n'
                    << std::flush;
                if (command)
                    command->Run(ChangeVariables(change, seen));
            }
        }
        // The textfile is written even when some host went unpinged.
        if (!options.Textfile.isEmpty())
            textfileFailure.Say(WriteSweepTextfile(options.Textfile, report));
        WaitUntil(next, termination);
    }
    return 0;
}
