#pragma once

#include <cstdint>
#include <string>
#include <vector>

// quorvel-sweep's exit statuses.
enum TSweepExit : int {
    NoEchoFailed = 0,
    SomeEchoesFailed = 1,
    NoEchoAnswered = 2,
    SweepCannotRun = 3,
};

// One host of the control file and what its sweep found. Texts are code
// page 932, as in the window's cells.
struct TSweptHost {
    std::string Host;
    std::string Note;
    int32_t Attempts = 0;
    int32_t Failures = 0;
    std::string Message = "Ping!";
};

// The table as UTF-8 text: the five header texts, then one line per host in
// the file's order, the cells the window's columns show, tab-separated.
std::string SweepTableText(const std::vector<TSweptHost> &hosts);

// The exit status of a sweep that ran. A sweep that sent no echoes at all
// (no hosts, or a count of 0) has found no host answering, and says so.
TSweepExit SweepExitStatus(const std::vector<TSweptHost> &hosts);
