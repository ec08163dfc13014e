#pragma once

#include <iosfwd>

// quorvel-sweep with a QCoreApplication in place: reads the control file as
// the window does, runs one sweep of its hosts, writes the table to out and
// what the window would show in message boxes to err; returns the exit
// status. The control file is never written. SIGTERM, SIGHUP or SIGINT
// stops the sweep and joins its workers, and the process then ends by that
// signal with nothing written.
int RunHeadlessSweep(std::ostream &out, std::ostream &err);
