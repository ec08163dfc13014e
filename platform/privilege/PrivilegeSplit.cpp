/*
 * Forks the broker while CAP_NET_RAW is still held, so it can inherit it, before this process
 * drops its capabilities and sets no_new_privs.
 */
#include "platform/privilege/PrivilegeSplit.h"

#include "platform/privilege/Capabilities.h"
#include "platform/privilege/RawSocketClient.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform::privilege {

namespace {

constexpr cap_value_t RootFileCapabilities[] = {CAP_DAC_OVERRIDE, CAP_CHOWN, CAP_FOWNER};

} // namespace

bool SplitPrivileges()
{
    if (HoldsPermitted(CAP_NET_RAW))
        StartRawSocketBroker();
    const bool root = getuid() == 0 || geteuid() == 0;
    const bool dropped = KeepOnlyCapabilities(root ? std::span(RootFileCapabilities) : std::span<const cap_value_t>());
    // no_new_privs is set only after a successful drop; either failure leads to the message below.
    if (dropped && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
        return true;
    std::fprintf(stderr, "権限を手放せないため終了します（%s）。\n", std::strerror(errno));
    return false;
}

} // namespace platform::privilege
