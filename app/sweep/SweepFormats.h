#pragma once

#include "app/sweep/SweepReport.h"

#include <string>
#include <vector>

// The formats beside the window's table. Hosts and notes come out as UTF-8;
// a control character in them never breaks a line: JSON escapes it, the
// others show a space in its place.

// A header line and a line per host, fields quoted as RFC 4180 has it,
// lines ended by LF.
std::string SweepCsvText(const std::vector<TSweptHost> &hosts);
// One object: "start" (ISO 8601, UTC), "duration_seconds", "settings" and
// "hosts"; figures that do not exist (a round trip or time to live without
// an answer, an address never resolved) are null.
std::string SweepJsonText(const TSweepReport &report);
// Prometheus' text exposition format, with labels host and note.
std::string SweepPrometheusText(const TSweepReport &report);
