#pragma once

#include <cstdint>
#include <string>

// Counts one echo report into its host's tallies: every report is an
// attempt, and one whose status has a text is a failure. Returns what the
// host's message cell shows for it: the status text, or on success the
// replying address.
std::string CountReport(int32_t &attempts, int32_t &failures, int32_t status, const std::string &ipAddress);
