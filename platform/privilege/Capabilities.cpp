/*
 * Wraps libcap: snapshots from cap_get_proc are freed by a unique_ptr, and InSet tests one flag.
 * KeepOnlyCapabilities first trims the bounding set, then builds a fresh empty set from the kept
 * capabilities that are still permitted, clears the ambient set and applies the new set.
 */
#include "platform/privilege/Capabilities.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace platform::privilege {

namespace {

struct CapabilitiesFree {
    void operator()(cap_t capabilities) const { cap_free(capabilities); }
};
using Capabilities = std::unique_ptr<std::remove_pointer_t<cap_t>, CapabilitiesFree>;

bool InSet(cap_t capabilities, cap_value_t capability, cap_flag_t set)
{
    cap_flag_value_t value = CAP_CLEAR;
    // A failed query counts as not in the set.
    return cap_get_flag(capabilities, capability, set, &value) == 0 && value == CAP_SET;
}

// The bounding set limits what an exec can grant; root regains all of it on
// every exec.
bool DropFromBoundingSet(std::span<const cap_value_t> kept)
{
    // Only capabilities that cap_get_bound reports as present, and that are not kept, are dropped.
    for (cap_value_t capability = 0; capability < cap_max_bits(); ++capability) {
        if (std::find(kept.begin(), kept.end(), capability) != kept.end() || cap_get_bound(capability) != 1)
            continue;
        if (cap_drop_bound(capability) != 0)
            return false;
    }
    return true;
}

} // namespace

bool HoldsPermitted(cap_value_t capability)
{
    const Capabilities current(cap_get_proc());
    return current && InSet(current.get(), capability, CAP_PERMITTED);
}

bool KeepOnlyCapabilities(std::span<const cap_value_t> kept)
{
    const Capabilities current(cap_get_proc());
    if (!current)
        return false;
    // The bounding set must be trimmed while CAP_SETPCAP is still effective, since cap_set_proc
    // below removes it unless it is kept.
    if (InSet(current.get(), CAP_SETPCAP, CAP_EFFECTIVE) && !DropFromBoundingSet(kept))
        return false;
    const Capabilities wanted(cap_init());
    if (!wanted)
        return false;
    for (const cap_value_t capability : kept) {
        // A kept capability that is not permitted cannot be raised, so it is skipped: kept
        // {CAP_CHOWN} with nothing permitted yields an empty set.
        if (!InSet(current.get(), capability, CAP_PERMITTED))
            continue;
        if (cap_set_flag(wanted.get(), CAP_PERMITTED, 1, &capability, CAP_SET) != 0 ||
            cap_set_flag(wanted.get(), CAP_EFFECTIVE, 1, &capability, CAP_SET) != 0)
            return false;
    }
    return cap_reset_ambient() == 0 && cap_set_proc(wanted.get()) == 0;
}

} // namespace platform::privilege
