#pragma once

#include "app/sweep/SweptHost.h"
#include "settings/MonitorSettings.h"

#include <QDateTime>
#include <cstdint>
#include <string>
#include <vector>

// A finished sweep: when it started, how long it took, what it ran with,
// and each host in the control file's order.
struct TSweepReport {
    QDateTime Start;
    int64_t DurationMicroseconds = 0;
    TMonitorSettings Settings;
    std::vector<TSweptHost> Hosts;
};

enum class TSweepFormat { Text, Csv, Json, Prometheus };

// The report as the format's UTF-8 text, whole, ready for standard output
// or a file.
std::string SweepReportText(const TSweepReport &report, TSweepFormat format);
