#pragma once

#include "app/sweep/SweptHost.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// quorvel-sweep as a monitoring plugin, with check_ping's thresholds.

// A threshold pair "<rta>,<pl>%": the round trip average in milliseconds and
// the echo loss in percent at which a host reaches the state.
struct TThreshold {
    double RtaMs = 0;
    double LossPercent = 0;
};

struct TCheckThresholds {
    TThreshold Warning;
    TThreshold Critical;
};

// The pair the text spells, such as "100.0,20%"; none for anything else,
// a loss above 100 % included.
std::optional<TThreshold> ThresholdOf(const QString &text);

// The plugin's states, which are its exit statuses too.
enum TPluginState : int { PluginOk = 0, PluginWarning = 1, PluginCritical = 2, PluginUnknown = 3 };

// One host against the thresholds: a host reaches a state when its loss or
// its round trip average reaches that state's figure. A host without an
// answer has no round trip average, and its loss of 100 % makes it critical.
TPluginState HostState(const TSweptHost &host, const TCheckThresholds &thresholds);

struct TCheckResult {
    TPluginState State = PluginUnknown;
    // The status line, summary and performance data, ended by LF.
    std::string Line;
};

// The worst state among the hosts, and the line that says it: hosts up and
// down, the worst loss and round trip average, then after "|" each host's
// round trip average ("rta", ms) and loss ("pl", %) with the thresholds. A
// sweep that sent no echo, or did not ping every host, is unknown.
TCheckResult CheckResult(const std::vector<TSweptHost> &hosts, const TCheckThresholds &thresholds,
                         bool everyHostPinged);
// The line of a check that could not sweep, for the reason given.
std::string UnknownCheckLine(const QString &reason);
