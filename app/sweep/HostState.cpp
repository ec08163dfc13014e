/*
 * Classifies a host's sweep figures into four states and names each state. THostStateTracker
 * compares successive sweeps place by place to report changes, and it keeps the previous sweep's
 * outcomes between calls to Update.
 */
#include "app/sweep/HostState.h"

THostState HostStateOf(int32_t sent, int32_t answered, bool unknownName)
{
    if (unknownName)
        return THostState::Unknown;
    // This test comes before the ratio, so a count of 0 is down rather than up through 0 >= 0.
    // With 4 sent, 4 answered gives up and 3 answered gives degraded.
    if (sent <= 0 || answered <= 0)
        return THostState::Down;
    return answered >= sent ? THostState::Up : THostState::Degraded;
}

std::string HostStateName(THostState state)
{
    switch (state) {
    case THostState::Up:
        return "up";
    case THostState::Degraded:
        return "degraded";
    case THostState::Down:
        return "down";
    case THostState::Unknown:
        return "unknown";
    }
    return {};
}

std::vector<THostChange> THostStateTracker::Update(const std::vector<THostOutcome> &sweep)
{
    std::vector<THostChange> changes;
    // Only places that both sweeps have are compared, so the first call, with Previous empty,
    // reports nothing.
    for (size_t i = 0; i < sweep.size() && i < Previous.size(); ++i) {
        const THostOutcome &now = sweep[i];
        const THostOutcome &before = Previous[i];
        if (now.Host == before.Host && now.State != before.State)
            changes.push_back({static_cast<int>(i) + 1, now.Host, now.Note, before.State, now.State});
    }
    Previous = sweep;
    return changes;
}
