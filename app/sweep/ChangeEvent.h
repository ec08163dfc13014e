#pragma once

#include "app/sweep/HostState.h"

#include <QDateTime>
#include <string>
#include <utility>
#include <vector>

// A change of a host's outcome as a watch tells it, at the time it was seen.
// Host and note are UTF-8; bytes that are not come out as U+FFFD in the
// lines, and as they are in the command's environment.

// ISO 8601 in UTC with milliseconds: 2026-01-02T03:04:05.678Z.
std::string EventTime(const QDateTime &time);

// One line, without its end: time, host, note and "old → new", separated by
// tabs. Control characters (line and paragraph separators too) and
// backslashes in host and note are written as escapes (\t, \n, \r, \\, \xNN,
// \uNNNN), so that a line stays one line and its tabs stay its separators.
std::string ChangeEventText(const THostChange &change, const QDateTime &time);

// One JSON object on one line, without its end: "time", "host", "note",
// "old", "new" (the state words) and "row" (a number).
std::string ChangeEventJson(const THostChange &change, const QDateTime &time);

// The variables, name and value, that the change command gets beside the
// inherited ones: QUORVEL_HOST, QUORVEL_NOTE, QUORVEL_OLD_STATE,
// QUORVEL_NEW_STATE, QUORVEL_TIME (as EventTime) and QUORVEL_ROW. Host and
// note go as they are, control characters and all.
std::vector<std::pair<std::string, std::string>> ChangeVariables(const THostChange &change, const QDateTime &time);
