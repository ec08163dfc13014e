#pragma once

#include <cstdint>
#include <vector>

// One sweep's echoes with nothing but the echo library and a plain thread
// per host, each pausing after every echo: what a thread per host costs
// before any event loop, report or window. Returns the process's CPU
// seconds for it, or -1 when a host did not answer every echo.
double EchoFloorCpuSeconds(const std::vector<uint32_t> &hosts, int count, int waitMs, int timeoutMs, int size);
