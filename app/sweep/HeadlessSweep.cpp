#include "app/sweep/HeadlessSweep.h"

#include "app/sweep/PluginCheck.h"
#include "app/sweep/SweepTable.h"
#include "app/sweep/TextfileWrite.h"
#include "app/sweep/WatchSweeps.h"
#include "platform/files/FileEntry.h"
#include "platform/process/TerminationSignals.h"
#include "platform/text/FinalPeriod.h"
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "sweep/SweepEngine.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <map>
#include <ostream>
#include <stdexcept>

namespace {

// The hosts the control file lists. The window's size, place and column
// widths mean nothing here.
class THostList final : public TControlFileTarget {
public:
    explicit THostList(std::vector<TSweptHost> &hosts) : Hosts(hosts) {}
    void SetWindowValue(TWindowValue, int32_t) override {}
    void SetColWidth(int, int32_t) override {}
    void AddHost(const std::string &host, const std::string &note) override { Hosts.push_back({host, note}); }
    void LeaveOutHost() override {}

private:
    std::vector<TSweptHost> &Hosts;
};

} // namespace

TSweepReport SweepOfControlFile(const QString &controlFile, std::ostream &err)
{
    const std::string path = QFile::encodeName(controlFile).toStdString();
    // The window starts empty without one; a sweep of nothing would only
    // pass for a result.
    if (!platform::FileEntryExists(path))
        throw std::runtime_error(QStringLiteral("ファイル %1 が見つかりません").arg(controlFile).toStdString());
    TSweepReport report;
    THostList list(report.Hosts);
    if (const int leftOut = ReadControlFile(path, list, report.Settings, MaxHosts).LeftOut; leftOut > 0)
        err << LeftOutHostsMessage(MaxHosts, leftOut).toStdString() << '\n' << std::flush;
    return report;
}

void SaySweepError(std::ostream &err, const QString &message)
{
    err << platform::WithFinalPeriod(message).toStdString() << '\n' << std::flush;
}

QString WriteSweepTextfile(const QString &path, const TSweepReport &report)
{
    return QString::fromStdString(
        WriteTextfile(QFile::encodeName(path).toStdString(), SweepReportText(report, TSweepFormat::Prometheus)));
}

bool SweepHosts(TSweepReport &report, const platform::TTerminationSignals &termination, std::ostream &err)
{
    report.Start = QDateTime::currentDateTimeUtc();
    QElapsedTimer elapsed;
    elapsed.start();
    TSweepEngine engine;
    bool everyHost = true;
    QObject::connect(&engine, &TSweepEngine::workersNotStarted, [&](int32_t, const QString &message) {
        everyHost = false;
        SaySweepError(err, message);
    });
    std::map<const TPqICMP *, TSweptHost *> hostOf;
    QObject::connect(&engine, &TSweepEngine::reported, [&hostOf](TPqICMP *Sender, const TEchoReport &echo) {
        if (const auto found = hostOf.find(Sender); found != hostOf.end())
            CountEcho(*found->second, echo);
    });
    std::vector<TSweptHost> &hosts = report.Hosts;
    for (size_t index = 0; index < hosts.size(); ++index)
        hostOf[engine.AddHost(hosts[index].Host, static_cast<int32_t>(index) + 1, report.Settings)] = &hosts[index];
    QEventLoop loop;
    QObject::connect(&engine, &TSweepEngine::finished, &loop, &QEventLoop::quit);
    QObject::connect(&termination, &platform::TTerminationSignals::received, &loop, [&engine, &loop] {
        engine.Stop();
        loop.quit();
    });
    engine.StartWorkers();
    if (engine.Running())
        loop.exec();
    report.DurationMicroseconds = elapsed.nsecsElapsed() / 1000;
    return everyHost;
}

int RunHeadlessSweep(const TSweepOptions &options, std::ostream &out, std::ostream &err)
{
    platform::TTerminationSignals termination;
    // A plugin's output is its line on standard output: what went wrong is
    // said there too.
    const auto cannotRun = [&](const QString &message) {
        SaySweepError(err, message);
        if (options.Check)
            out << UnknownCheckLine(platform::WithFinalPeriod(message)) << std::flush;
        return SweepCannotRun;
    };
    try {
        if (options.WatchSeconds)
            return WatchSweeps(options, SweepOfControlFile(options.ControlFile, err), termination, out, err);
        TSweepReport report = SweepOfControlFile(options.ControlFile, err);
        const bool everyHostPinged = SweepHosts(report, termination, err);
        // Half a table would pass for a result, so nothing is written.
        if (const int signal = termination.Received())
            platform::EndBySignal(signal);
        // Beside the result, which still goes out whole.
        if (!options.Textfile.isEmpty())
            if (const QString failure = WriteSweepTextfile(options.Textfile, report); !failure.isEmpty())
                SaySweepError(err, failure);
        if (options.Check) {
            const TCheckResult result = CheckResult(report.Hosts, *options.Check, everyHostPinged);
            out << result.Line << std::flush;
            return result.State;
        }
        out << SweepReportText(report, options.Format) << std::flush;
        // A host never pinged is neither up nor down: the table shows what
        // was found, and the status that the sweep did not run in full.
        return everyHostPinged ? SweepExitStatus(report.Hosts) : SweepCannotRun;
    } catch (const std::exception &error) {
        return cannotRun(QString::fromUtf8(error.what()));
    }
}
