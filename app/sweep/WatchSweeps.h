#pragma once

#include "app/sweep/SweepCommandLine.h"
#include "app/sweep/SweepReport.h"

#include <iosfwd>

namespace platform {
class TTerminationSignals;
}

// quorvel-sweep's watch: sweeps the hosts of the list every
// options.WatchSeconds, start to start (one that took longer is followed at
// once by the next), and after each writes a line per host whose outcome
// changed to out (text or JSON lines, flushed at once), runs the change
// command once per change, and puts the exposition in the textfile. A
// textfile that cannot be written is said on err once until it can be or
// fails otherwise; the watch goes on. A termination signal stops the sweep
// or the wait at once, ends the command's runs and returns 0. What stops a
// sweep (no ICMP socket) is raised as it is.
int WatchSweeps(const TSweepOptions &options, const TSweepReport &list,
                const platform::TTerminationSignals &termination, std::ostream &out, std::ostream &err);
