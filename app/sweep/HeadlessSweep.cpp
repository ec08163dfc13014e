#include "app/sweep/HeadlessSweep.h"

#include "app/sweep/SweepTable.h"
#include "platform/process/TerminationSignals.h"
#include "platform/text/FinalPeriod.h"
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "sweep/HostTally.h"
#include "sweep/SweepEngine.h"

#include <QEventLoop>
#include <map>
#include <ostream>

namespace {

// The hosts the control file lists. The window's size, place and column
// widths mean nothing here.
class THostList final : public TControlFileTarget {
public:
    void SetWindowValue(TWindowValue, int32_t) override {}
    void SetColWidth(int, int32_t) override {}
    void AddHost(const std::string &host, const std::string &note) override { Hosts.push_back({host, note}); }
    void LeaveOutHost() override {}

    std::vector<TSweptHost> Hosts;
};

// Pings every host at once and counts each report into its host, as the
// window counts it into its row. Raises EICMPError, before any worker
// starts, when an echo component cannot be built. A termination signal
// stops the workers and returns at once. Returns whether every host had its
// worker; why some did not goes to err.
bool Sweep(std::vector<TSweptHost> &hosts, const TMonitorSettings &settings,
           const platform::TTerminationSignals &termination, std::ostream &err)
{
    TSweepEngine engine;
    bool everyHost = true;
    QObject::connect(&engine, &TSweepEngine::workersNotStarted, [&](int32_t, const QString &message) {
        everyHost = false;
        err << platform::WithFinalPeriod(message).toStdString() << '\n' << std::flush;
    });
    std::map<const TPqICMP *, TSweptHost *> hostOf;
    QObject::connect(&engine, &TSweepEngine::replied,
                     [&hostOf](TPqICMP *Sender, int32_t Status, const std::string &IPAddress, int32_t, uint8_t) {
                         const auto found = hostOf.find(Sender);
                         if (found == hostOf.end())
                             return;
                         TSweptHost &host = *found->second;
                         host.Message = CountReport(host.Attempts, host.Failures, Status, IPAddress);
                     });
    for (size_t index = 0; index < hosts.size(); ++index)
        hostOf[engine.AddHost(hosts[index].Host, static_cast<int32_t>(index) + 1, settings)] = &hosts[index];
    QEventLoop loop;
    QObject::connect(&engine, &TSweepEngine::finished, &loop, &QEventLoop::quit);
    QObject::connect(&termination, &platform::TTerminationSignals::received, &loop, [&engine, &loop] {
        engine.Stop();
        loop.quit();
    });
    engine.StartWorkers();
    if (engine.Running())
        loop.exec();
    return everyHost;
}

} // namespace

int RunHeadlessSweep(std::ostream &out, std::ostream &err)
{
    platform::TTerminationSignals termination;
    try {
        THostList list;
        TMonitorSettings settings;
        if (const int leftOut = ReadControlFile(list, settings, MaxHosts).LeftOut; leftOut > 0)
            err << LeftOutHostsMessage(MaxHosts, leftOut).toStdString() << '\n' << std::flush;
        const bool everyHostPinged = Sweep(list.Hosts, settings, termination, err);
        // Half a table would pass for a result, so nothing is written.
        if (const int signal = termination.Received())
            platform::EndBySignal(signal);
        out << SweepTableText(list.Hosts) << std::flush;
        // A host never pinged is neither up nor down: the table shows what
        // was found, and the status that the sweep did not run in full.
        return everyHostPinged ? SweepExitStatus(list.Hosts) : SweepCannotRun;
    } catch (const std::exception &error) {
        err << platform::WithFinalPeriod(QString::fromUtf8(error.what())).toStdString() << '\n' << std::flush;
        return SweepCannotRun;
    }
}
