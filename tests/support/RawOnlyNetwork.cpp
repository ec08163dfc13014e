/*
 * Runs a command in a new network namespace where only loopback is up. The ping group range there
 * lets no group open datagram ICMP sockets, which leaves raw sockets only. WhyNoRawOnlyNetwork
 * checks for the tools and runs "true" this way once, to see that such a namespace can be made.
 */
#include "tests/support/RawOnlyNetwork.h"

#include "tests/support/ProgramProcess.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

constexpr int CheckTimeoutMs = 30000;

} // namespace

QString WhyNoRawOnlyNetwork()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    // A tool found only in sbin still counts for ip and sysctl, because the wrapped shell adds
    // those directories to PATH.
    for (const QString tool : {"unshare", "ip", "sysctl"})
        if (QStandardPaths::findExecutable(tool).isEmpty() &&
            QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"}).isEmpty())
            return tool + " is not installed";
    QTemporaryDir scratch;
    ProgramProcess probe;
    if (const QString failure =
            probe.Start(InRawOnlyNetwork({"true"}), scratch.path(), ProgramEnvironment(scratch.path()));
        !failure.isEmpty())
        return "no network namespace can be made here: " + failure;
    if (!probe.WaitForEnd(CheckTimeoutMs) || probe.Status() != 0)
        return "no network namespace can be made here: " + probe.Account();
    return {};
}

// The lone "sh" fills $0, so the command's words become "$@". The && chain stops at the first step
// that fails and leaves a status that is not 0.
QStringList InRawOnlyNetwork(const QStringList &command)
{
    // unshare without --fork and the shell's exec keep the one process id.
    return QStringList{"unshare",
                       "-n",
                       "sh",
                       "-c",
                       "PATH=$PATH:/usr/sbin:/sbin && ip link set lo up && "
                       "sysctl -q -w net.ipv4.ping_group_range='1 0' && exec \"$@\"",
                       "sh"} +
           command;
}
