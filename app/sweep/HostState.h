#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one sweep found of a host, the outcome a watch reports changes of.
enum class THostState { Up, Degraded, Down, Unknown };

// From the sweep's figures: every echo answered is up, some degraded, none
// down; a name that resolved to no address is unknown, whatever was counted.
// A sweep that sent no echo (a count of 0) found no answer: down.
THostState HostStateOf(int32_t sent, int32_t answered, bool unknownName);

// "up", "degraded", "down" or "unknown": the word the event lines, the JSON
// and the command's environment give.
std::string HostStateName(THostState state);

// One host's outcome of a sweep; texts UTF-8.
struct THostOutcome {
    std::string Host;
    std::string Note;
    THostState State = THostState::Up;
};

// A host whose outcome differs from the sweep before. Row counts the hosts
// in the control file's order from 1, as the window's table shows them.
struct THostChange {
    int Row = 0;
    std::string Host;
    std::string Note;
    THostState Old = THostState::Up;
    THostState New = THostState::Up;
};

// The outcomes of a watch's sweeps, one after another. A host is the same
// host while it keeps its place in the list and its text; the list of a run
// does not change, as the control file is read once.
class THostStateTracker {
public:
    // The hosts whose outcome changed since the previous sweep, in the
    // list's order. The first sweep gives none: it sets the baseline that
    // the next is compared with. A place whose host text differs from the
    // previous sweep's starts again from there, without a change.
    std::vector<THostChange> Update(const std::vector<THostOutcome> &sweep);

private:
    std::vector<THostOutcome> Previous;
};
