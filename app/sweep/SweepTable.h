#pragma once

#include "app/sweep/SweptHost.h"

#include <string>
#include <vector>

// quorvel-sweep's exit statuses; also a monitoring plugin's OK, WARNING,
// CRITICAL and UNKNOWN.
enum TSweepExit : int {
    NoEchoFailed = 0,
    SomeEchoesFailed = 1,
    NoEchoAnswered = 2,
    SweepCannotRun = 3,
};

// The table as UTF-8 text: the five header texts, then one line per host in
// the file's order, the cells the window's columns show, tab-separated. A
// control character in a cell shows as a space.
std::string SweepTableText(const std::vector<TSweptHost> &hosts);

// The exit status of a sweep that ran. A sweep that sent no echoes at all
// (no hosts, or a count of 0) has found no host answering, and says so.
TSweepExit SweepExitStatus(const std::vector<TSweptHost> &hosts);
