#include "app/sweep/HeadlessSweep.h"

#include "app/sweep/SweepTable.h"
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
    void LeaveOutHost() override { ++LeftOut; }

    std::vector<TSweptHost> Hosts;
    int LeftOut = 0;
};

// Pings every host at once and counts each report into its host, as the
// window counts it into its row. Raises EICMPError, before any worker
// starts, when an echo component cannot be built.
void Sweep(std::vector<TSweptHost> &hosts, const TMonitorSettings &settings)
{
    TSweepEngine engine;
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
    engine.StartWorkers();
    if (engine.Running())
        loop.exec();
}

} // namespace

int RunHeadlessSweep(std::ostream &out, std::ostream &err)
{
    try {
        THostList list;
        TMonitorSettings settings;
        ReadControlFile(list, settings, MaxHosts);
        if (list.LeftOut > 0)
            err << LeftOutHostsMessage(MaxHosts, list.LeftOut).toStdString() << '\n' << std::flush;
        Sweep(list.Hosts, settings);
        out << SweepTableText(list.Hosts) << std::flush;
        return SweepExitStatus(list.Hosts);
    } catch (const std::exception &error) {
        err << platform::WithFinalPeriod(QString::fromUtf8(error.what())).toStdString() << '\n' << std::flush;
        return SweepCannotRun;
    }
}
