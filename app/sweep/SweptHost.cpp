/*
 * Derives loss and mean round trip from a host's counts, and folds each echo report into those
 * counts.
 */
#include "app/sweep/SweptHost.h"

#include "echo/PqICMP.h"
#include "platform/net/Winsock.h"
#include "sweep/HostTally.h"

#include <algorithm>

double TSweptHost::LossPercent() const { return Attempts > 0 ? 100.0 * Failures / Attempts : 100.0; }

std::optional<double> TSweptHost::RttAverage() const
{
    if (Answered() <= 0)
        return std::nullopt;
    return static_cast<double>(RttSum) / Answered();
}

void CountEcho(TSweptHost &host, const TEchoReport &report)
{
    const int32_t answeredBefore = host.Answered();
    // CountReport updates Attempts and Failures and gives the message; comparing Answered before
    // and after tells whether this report was an answer.
    host.Message = CountReport(host.Attempts, host.Failures, report.Status, report.IPAddress);
    host.UnknownName = report.Status == -1;
    // A sweep resolves a name once: the first address is the one.
    if (report.Destination != 0 && host.Address.empty())
        host.Address = platform::inet_ntoa(report.Destination);
    if (host.Answered() == answeredBefore)
        return;
    const int64_t rtt = report.RttMicroseconds;
    // The first answer seeds min and max with its own round trip, since the zero defaults would
    // otherwise always win the min.
    host.RttMin = answeredBefore == 0 ? rtt : std::min(host.RttMin, rtt);
    host.RttMax = answeredBefore == 0 ? rtt : std::max(host.RttMax, rtt);
    host.RttSum += rtt;
    host.ReplyTtl = report.TTL;
}
