/*
 * Turns swept hosts into a check_ping-style plugin status line. Each host is rated against the
 * critical thresholds first and then the warning thresholds. The overall state is the worst
 * host's, since the enum's numeric order doubles as severity. The line carries a summary and
 * per-host performance data. ThresholdOf parses the text of a -w or -c pair.
 */
#include "app/sweep/PluginCheck.h"

#include "app/sweep/OutputText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {

const char *StateName(TPluginState state)
{
    switch (state) {
    case PluginOk:
        return "OK";
    case PluginWarning:
        return "WARNING";
    case PluginCritical:
        return "CRITICAL";
    case PluginUnknown:
        break;
    }
    return "UNKNOWN";
}

bool Reaches(const TSweptHost &host, const TThreshold &threshold)
{
    // Loss is tested first. A host that got no answer has no average, so only its loss can make it
    // reach a threshold.
    if (host.LossPercent() >= threshold.LossPercent)
        return true;
    const auto average = host.RttAverage();
    // The average is in microseconds. For example, 150000 µs is 150 ms, which reaches an RtaMs of
    // 100.
    return average && *average / 1000.0 >= threshold.RtaMs;
}

QString RtaText(double milliseconds) { return QString::number(milliseconds, 'f', 3); }

// A label in quotes: a quote in it doubled, and "=", which no label may
// hold, as "_".
QString PerfLabel(const TSweptHost &host, const char *what)
{
    QString label = OneLineText(host.Host) + QLatin1Char(' ') + QLatin1String(what);
    label.replace(QLatin1Char('\''), QStringLiteral("''"));
    label.replace(QLatin1Char('='), QLatin1Char('_'));
    return QLatin1Char('\'') + label + QLatin1Char('\'');
}

QString PerfData(const TSweptHost &host, const TCheckThresholds &thresholds)
{
    const auto average = host.RttAverage();
    // U marks the value as unknown in the performance data when no echo was answered.
    const QString rta = average ? RtaText(*average / 1000.0) + QStringLiteral("ms") : QStringLiteral("U");
    // For host a with a 12.5 ms average and 0 % loss, checked against 100,20% and 500,60%, this
    // gives 'a rta'=12.500ms;100.000;500.000;0 'a pl'=0%;20;60;0;100.
    return QStringLiteral("%1=%2;%3;%4;0 %5=%6%;%7;%8;0;100")
        .arg(PerfLabel(host, "rta"), rta, RtaText(thresholds.Warning.RtaMs), RtaText(thresholds.Critical.RtaMs),
             PerfLabel(host, "pl"), PercentText(host.LossPercent()), PercentText(thresholds.Warning.LossPercent),
             PercentText(thresholds.Critical.LossPercent));
}

QString Summary(const std::vector<TSweptHost> &hosts)
{
    // Any host with at least one answer counts as up, degraded hosts included.
    const auto up =
        std::count_if(hosts.begin(), hosts.end(), [](const TSweptHost &host) { return host.Answered() > 0; });
    const TSweptHost *worstLoss = nullptr;
    const TSweptHost *worstRta = nullptr;
    for (const TSweptHost &host : hosts) {
        // The strict > keeps the first host on a tie. worstLoss is set whenever there is a host,
        // but worstRta is set only if some host has an average.
        if (!worstLoss || host.LossPercent() > worstLoss->LossPercent())
            worstLoss = &host;
        if (host.RttAverage() && (!worstRta || *host.RttAverage() > *worstRta->RttAverage()))
            worstRta = &host;
    }
    QString summary = QStringLiteral("%1 of %2 hosts up").arg(up).arg(hosts.size());
    if (worstLoss)
        summary += QStringLiteral(", worst loss %1% (%2)")
                       .arg(PercentText(worstLoss->LossPercent()), OneLineText(worstLoss->Host));
    if (worstRta)
        summary += QStringLiteral(", worst RTA %1 ms (%2)")
                       .arg(RtaText(*worstRta->RttAverage() / 1000.0), OneLineText(worstRta->Host));
    return summary;
}

std::string Line(TPluginState state, const QString &text)
{
    return QStringLiteral("PING %1 - %2\n").arg(QLatin1String(StateName(state)), text).toStdString();
}

} // namespace

std::optional<TThreshold> ThresholdOf(const QString &text)
{
    // The pattern accepts forms such as "100", "100." and ".5" on each side. It takes no sign,
    // exponent or space, and the loss must end in %.
    static const QRegularExpression pair(QStringLiteral("^(\\d+(?:\\.\\d*)?|\\.\\d+),(\\d+(?:\\.\\d*)?|\\.\\d+)%$"));
    const QRegularExpressionMatch match = pair.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const TThreshold threshold{match.captured(1).toDouble(), match.captured(2).toDouble()};
    // Only a loss above 100 is refused, so exactly 100 % is accepted.
    if (threshold.LossPercent > 100)
        return std::nullopt;
    return threshold;
}

TPluginState HostState(const TSweptHost &host, const TCheckThresholds &thresholds)
{
    if (Reaches(host, thresholds.Critical))
        return PluginCritical;
    return Reaches(host, thresholds.Warning) ? PluginWarning : PluginOk;
}

TCheckResult CheckResult(const std::vector<TSweptHost> &hosts, const TCheckThresholds &thresholds, bool everyHostPinged)
{
    const bool echoSent =
        std::any_of(hosts.begin(), hosts.end(), [](const TSweptHost &host) { return host.Attempts > 0; });
    TPluginState state = PluginOk;
    // HostState never returns Unknown, so max here ranges over OK, WARNING and CRITICAL.
    for (const TSweptHost &host : hosts)
        state = std::max(state, HostState(host, thresholds));
    // Unknown replaces whatever the hosts reached, even critical.
    if (!echoSent || !everyHostPinged)
        state = PluginUnknown;
    QStringList perfData;
    for (const TSweptHost &host : hosts)
        perfData << PerfData(host, thresholds);
    // When no echo was sent, a fixed text replaces the summary. Each host's performance data is
    // still appended, and its rta is U.
    QString text = echoSent ? Summary(hosts) : QStringLiteral("no echo sent (no hosts, or a count of 0)");
    // The list is empty only when there are no hosts, and then the line has no "|" part.
    if (!perfData.isEmpty())
        text += QLatin1Char('|') + perfData.join(QLatin1Char(' '));
    return {state, Line(state, text)};
}

std::string UnknownCheckLine(const QString &reason) { return Line(PluginUnknown, reason); }
