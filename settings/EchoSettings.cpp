#include "settings/EchoSettings.h"

#include <algorithm>

TEchoSettings EchoSettingsOf(const TMonitorSettings &settings)
{
    return {
        settings.pingCount,
        settings.pingWait,
        // The echo library takes an unsigned wait: -1 would be 49 days.
        std::max(settings.pingTimeOut, 0),
        settings.pingSize,
        static_cast<uint8_t>(settings.pingTTL & 0xFF),
    };
}
