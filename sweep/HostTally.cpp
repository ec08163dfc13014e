/*
 * Tallies one echo report; an empty status text means success and yields the replying address.
 */
#include "sweep/HostTally.h"

#include "echo/PqICMP.h"

std::string CountReport(int32_t &attempts, int32_t &failures, int32_t status, const std::string &ipAddress)
{
    ++attempts;
    std::string text = GetMessageString(status);
    if (text.empty())
        return ipAddress;
    ++failures;
    return text;
}
