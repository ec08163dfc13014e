#pragma once

#include "app/sweep/SweepCommandLine.h"
#include "app/sweep/SweepReport.h"

#include <iosfwd>

namespace platform {
class TTerminationSignals;
}

// What the control file holds for a sweep: its settings, and its hosts
// with nothing counted yet; hosts beyond the table's limit are said on err.
// Raises an exception that says what failed when there is no such file or
// it cannot be read.
TSweepReport SweepOfControlFile(const QString &controlFile, std::ostream &err);

// One message on a line of err, ended by a period as the window's are.
void SaySweepError(std::ostream &err, const QString &message);

// The exposition of the report, put in place of the file at path; what
// failed, or empty text.
QString WriteSweepTextfile(const QString &path, const TSweepReport &report);

// Pings every host of the report at once with its settings, and counts
// each echo into its host; sets the report's start and duration. Raises
// EICMPError, before any worker starts, when an echo component cannot be
// built. A termination signal stops the workers and returns at once.
// Returns whether every host had its worker; why some did not goes to err.
bool SweepHosts(TSweepReport &report, const platform::TTerminationSignals &termination, std::ostream &err);

// quorvel-sweep with a QCoreApplication in place: reads the control file as
// the window does, runs one sweep of its hosts (or, asked to watch, one
// after another), writes the result in the format asked for (or the
// plugin's line) to out, the exposition to the textfile asked for, and what
// the window would show in message boxes to err; returns the exit status.
// The control file is never written. SIGTERM, SIGHUP or SIGINT stops the
// sweep and joins its workers, and the process then ends by that signal
// with nothing written; a watch returns 0 instead.
int RunHeadlessSweep(const TSweepOptions &options, std::ostream &out, std::ostream &err);
