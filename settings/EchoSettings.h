#pragma once

#include "settings/MonitorSettings.h"

#include <cstdint>

// What a sweep gives each host's echo component of the settings, which keep
// whatever they were given. Large values make long sweeps, as asked for;
// closing the window ends one at once.
struct TEchoSettings {
    int32_t NumberOfPings; // pingCount; 0 or less sends nothing
    int32_t Delay;         // pingWait; 0 or less makes no pause
    int32_t Timeout;       // pingTimeOut, 0 for a negative one: no wait of weeks
    int32_t BlockSize;     // pingSize; the component refuses what IPv4 cannot carry
    uint8_t TTL;           // the low 8 bits of pingTTL
};

TEchoSettings EchoSettingsOf(const TMonitorSettings &settings);
