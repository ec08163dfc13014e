/*
 * Times a sweep for benchmarks. The constructor registers a replacement ICMP library whose create
 * and send entries call the real ones and note start and arrival times. WatchPainting chains the
 * grid's draw handler to note when success cells paint. ArrivalToRepaint pairs each arrival with
 * the first paint of its row at or after it.
 */
#include "bench/BenchProbes.h"

#include "platform/grid/StringGrid.h"
#include "platform/net/IcmpLibrary.h"
#include "platform/net/Libraries.h"
#include "sweep/HostTable.h"

#include <algorithm>
#include <atomic>

namespace {

// The hooks are plain functions with no context, so they reach the instance through this atomic;
// null means record nothing.
std::atomic<BenchProbes *> Active{nullptr};
platform::TIcmpSendEcho RealSendEcho = nullptr;
platform::TIcmpCreateFile RealCreateFile = nullptr;

// A worker opens its echo handle first thing in its run.
platform::HANDLE TimedCreateFile()
{
    if (BenchProbes *probes = Active.load())
        probes->NoteStart();
    return RealCreateFile();
}

uint32_t TimedSendEcho(platform::HANDLE handle, uint32_t destination, void *requestData, uint16_t requestSize,
                       platform::TIPINFO *options, void *replyBuffer, uint32_t replySize, uint32_t timeout)
{
    // The arrival is noted only after the real call returns, when the reply or timeout has reached
    // the worker.
    const uint32_t replies =
        RealSendEcho(handle, destination, requestData, requestSize, options, replyBuffer, replySize, timeout);
    if (BenchProbes *probes = Active.load())
        probes->NoteArrival(destination);
    return replies;
}

} // namespace

BenchProbes::BenchProbes()
{
    auto entries = platform::IcmpEntryPoints();
    RealSendEcho = reinterpret_cast<platform::TIcmpSendEcho>(entries.at("IcmpSendEcho"));
    entries["IcmpSendEcho"] = reinterpret_cast<void *>(&TimedSendEcho);
    RealCreateFile = reinterpret_cast<platform::TIcmpCreateFile>(entries.at("IcmpCreateFile"));
    entries["IcmpCreateFile"] = reinterpret_cast<void *>(&TimedCreateFile);
    platform::RegisterLibrary("ICMP.DLL", entries);
    Active.store(this);
}

BenchProbes::~BenchProbes()
{
    // Active is cleared before the libraries are restored, so hooks called afterwards record
    // nothing.
    Active.store(nullptr);
    platform::RestoreLibraries();
}

void BenchProbes::WatchPainting(platform::TStringGrid &grid)
{
    auto original = grid.OnDrawCell;
    // The original handler is captured by value and still called, so painting is unchanged; only
    // the success column is timed.
    grid.OnDrawCell = [this, original](QObject *sender, int column, int row, const QRect &rect,
                                       platform::TGridDrawState state) {
        if (column == SuccessColumn) {
            std::lock_guard guard(Lock);
            Paints[row].push_back(BenchClock::now());
        }
        if (original)
            original(sender, column, row, rect, state);
    };
}

void BenchProbes::Clear()
{
    std::lock_guard guard(Lock);
    Arrivals.clear();
    Paints.clear();
    Starts.clear();
}

void BenchProbes::NoteStart()
{
    std::lock_guard guard(Lock);
    Starts.push_back(BenchClock::now());
}

std::optional<BenchClock::time_point> BenchProbes::LastStart() const
{
    std::lock_guard guard(Lock);
    if (Starts.empty())
        return std::nullopt;
    // Several workers push starts, so the latest is found by maximum rather than taken from the
    // back.
    return *std::max_element(Starts.begin(), Starts.end());
}

void BenchProbes::NoteArrival(uint32_t destination)
{
    std::lock_guard guard(Lock);
    Arrivals.emplace_back(destination, BenchClock::now());
}

std::vector<double> BenchProbes::ArrivalToRepaint(const std::map<uint32_t, int> &rowOf) const
{
    std::lock_guard guard(Lock);
    std::vector<double> latencies;
    for (const auto &[destination, arrived] : Arrivals) {
        const auto row = rowOf.find(destination);
        if (row == rowOf.end())
            continue;
        const auto paints = Paints.find(row->second);
        if (paints == Paints.end())
            continue;
        // Paints at 3, 7 and 12 ms with an arrival at 5 ms give 2 ms. An arrival with an unknown
        // destination or no later paint is skipped.
        const auto next = std::lower_bound(paints->second.begin(), paints->second.end(), arrived);
        if (next != paints->second.end())
            latencies.push_back(MillisecondsBetween(arrived, *next));
    }
    return latencies;
}
