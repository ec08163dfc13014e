/*
 * Holds the shared settings record and turns AutoTime minutes into a clamped millisecond timer
 * interval.
 */
#include "settings/MonitorSettings.h"

#include <climits>

TMonitorSettings MonitorSettings;

std::optional<int> TimerIntervalOf(int32_t autoTime)
{
    if (autoTime <= 0)
        return std::nullopt;
    // In 64 bits: 40000 minutes is 2400000000 ms, above INT_MAX.
    const int64_t milliseconds = int64_t{autoTime} * 60000;
    return milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}
