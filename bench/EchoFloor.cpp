/*
 * Measures the process CPU that one sweep of echoes costs when each host has its own plain pthread
 * calling the echo library directly, with no event loop. EchoFloorCpuSeconds looks up the create,
 * send and close entry points, fills one FloorHost per host and starts PingHost on each with a 256
 * KiB stack. CPU is read before the first thread starts and again after every thread is joined.
 * All threads share one atomic count of unanswered echoes, which also takes echoes lost to a
 * failed handle or a failed thread start, so any loss turns the result into -1.
 */
#include "bench/EchoFloor.h"

#include "bench/ProcessFigures.h"
#include "platform/net/IcmpLibrary.h"

#include <atomic>
#include <pthread.h>
#include <time.h>

namespace {

// Everything one thread reads. It lives in the caller's vector, which is sized before any thread
// starts and never grows, so each thread's pointer stays valid until it is joined.
struct FloorHost {
    platform::TIcmpCreateFile Create = nullptr;
    platform::TIcmpSendEcho Send = nullptr;
    platform::TIcmpCloseHandle Close = nullptr;
    uint32_t Address = 0;
    int Count = 0, WaitMs = 0, TimeoutMs = 0, Size = 0;
    std::atomic<int> *Unanswered = nullptr;
};

// The workers' stack size, so that the floor pays for the same stacks.
constexpr size_t StackSize = 256 * 1024;

void *PingHost(void *argument)
{
    const FloorHost &host = *static_cast<FloorHost *>(argument);
    const platform::HANDLE handle = host.Create();
    if (handle == platform::INVALID_HANDLE_VALUE) {
        // With no handle none of the Count echoes goes out, so all of them count as unanswered.
        host.Unanswered->fetch_add(host.Count);
        return nullptr;
    }
    std::vector<char> request(static_cast<size_t>(host.Size), 'E');
    std::vector<char> reply(sizeof(platform::TICMPECHO) + request.size() + 8);
    platform::TIPINFO options;
    options.Ttl = 255;
    for (int echo = 0; echo < host.Count; ++echo) {
        // A zero return counts as no reply; for example, Count 3 with one timeout adds 1.
        if (host.Send(handle, host.Address, request.data(), static_cast<uint16_t>(request.size()), &options,
                      reply.data(), static_cast<uint32_t>(reply.size()), static_cast<uint32_t>(host.TimeoutMs)) == 0)
            host.Unanswered->fetch_add(1);
        // The pause follows every echo, the last one included; for example, WaitMs 1250 gives 1 s
        // and 250000000 ns.
        const timespec pause{host.WaitMs / 1000, (host.WaitMs % 1000) * 1000000L};
        nanosleep(&pause, nullptr);
    }
    host.Close(handle);
    return nullptr;
}

} // namespace

double EchoFloorCpuSeconds(const std::vector<uint32_t> &hosts, int count, int waitMs, int timeoutMs, int size)
{
    const auto entries = platform::IcmpEntryPoints();
    const auto create = reinterpret_cast<platform::TIcmpCreateFile>(entries.at("IcmpCreateFile"));
    const auto send = reinterpret_cast<platform::TIcmpSendEcho>(entries.at("IcmpSendEcho"));
    const auto close = reinterpret_cast<platform::TIcmpCloseHandle>(entries.at("IcmpCloseHandle"));
    std::atomic<int> unanswered{0};
    std::vector<FloorHost> work(hosts.size());
    std::vector<pthread_t> threads;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, StackSize);
    const ProcessFigures before = ReadProcessFigures();
    for (size_t index = 0; index < hosts.size(); ++index) {
        // Filled in before the thread starts, so the thread never reads a half-set entry.
        work[index] = {create, send, close, hosts[index], count, waitMs, timeoutMs, size, &unanswered};
        pthread_t thread;
        if (pthread_create(&thread, &attributes, PingHost, &work[index]) != 0) {
            // A thread that cannot start sends nothing, so all count of its echoes count as
            // unanswered.
            unanswered.fetch_add(count);
            continue;
        }
        threads.push_back(thread);
    }
    for (const pthread_t thread : threads)
        pthread_join(thread, nullptr);
    const double cpu = ReadProcessFigures().CpuSeconds - before.CpuSeconds;
    pthread_attr_destroy(&attributes);
    return unanswered.load() == 0 ? cpu : -1;
}
