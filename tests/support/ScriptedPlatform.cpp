/*
 * Installs a scripted echo library, socket library and clock for tests while one ScriptedPlatform
 * lives. The constructor claims the single slot in Installed, then registers the object as socket
 * library and clock, and registers three "ICMP.DLL" entry points that reach the object through
 * Current(). Tests queue outcomes per dotted destination and answers per name, and every open,
 * close, send, resolve and sleep appends to one log under Lock. Hold and Release park sends on an
 * eventfd. BrokenEchoLibrary swaps the echo library's registration for a broken one and puts the
 * scripted one back when it ends, if an instance is still installed.
 */
#include "tests/support/ScriptedPlatform.h"

#include <new>

#include "platform/net/LastError.h"
#include "platform/net/Libraries.h"
#include "platform/net/StopSignal.h"

#include <arpa/inet.h>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// The live instance, reached by the plain entry-point functions, which carry no object of their
// own.
std::atomic<ScriptedPlatform *> Installed{nullptr};

// Throws when no instance is installed, so an entry point called after the platform is gone fails
// with an exception instead of reaching a destroyed object.
ScriptedPlatform &Current()
{
    ScriptedPlatform *platform = Installed.load();
    if (!platform)
        throw std::logic_error("no scripted platform installed");
    return *platform;
}

platform::HANDLE ScriptedCreateFile() { return Current().OpenHandle(); }

bool ScriptedCloseHandle(platform::HANDLE handle) { return Current().CloseHandle(handle); }

uint32_t ScriptedSendEcho(platform::HANDLE handle, uint32_t destination, void *requestData, uint16_t requestSize,
                          platform::TIPINFO *options, void *replyBuffer, uint32_t replySize, uint32_t timeout)
{
    return Current().SendEcho(handle, destination, requestData, requestSize, options, replyBuffer, replySize, timeout);
}

// Each name maps to a forwarding function. BrokenEchoLibrary erases one name from this map to
// build a library that lacks that entry point.
std::map<std::string, void *> ScriptedEntryPoints()
{
    return {
        {"IcmpCreateFile", reinterpret_cast<void *>(&ScriptedCreateFile)},
        {"IcmpCloseHandle", reinterpret_cast<void *>(&ScriptedCloseHandle)},
        {"IcmpSendEcho", reinterpret_cast<void *>(&ScriptedSendEcho)},
    };
}

// Script keys must match this text form, since SendEcho looks up its queue and writes its log
// entry by it.
std::string Dotted(uint32_t address) { return platform::inet_ntoa(address); }

} // namespace

// The factories: Answer replies from the destination with status 0; Failure sets Replied false, so
// SendEcho returns 0 and the status becomes the last error; ErrorFrom replies with the status from
// another address; Raise makes the send throw.
ScriptedPlatform::Outcome ScriptedPlatform::Answer(uint8_t ttl) { return Outcome{0, {}, 0, ttl, true}; }

ScriptedPlatform::Outcome ScriptedPlatform::Failure(int32_t status) { return Outcome{status, {}, 0, 0, false}; }

ScriptedPlatform::Outcome ScriptedPlatform::ErrorFrom(int32_t status, const std::string &from)
{
    return Outcome{status, from, 0, 0, true};
}

ScriptedPlatform::Outcome ScriptedPlatform::Raise() { return Outcome{0, {}, 0, 0, false, true}; }

// The compare-exchange admits one instance at a time: a second throws before it touches the socket
// library, the clock or the registry.
ScriptedPlatform::ScriptedPlatform() : ReleaseFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    ScriptedPlatform *none = nullptr;
    if (!Installed.compare_exchange_strong(none, this))
        throw std::logic_error("a scripted platform is already installed");
    platform::SetSocketLibrary(this);
    platform::SetClock(this);
    platform::RegisterLibrary("ICMP.DLL", ScriptedEntryPoints());
}

// Undoes the installs in reverse order, then clears Installed, so any later entry-point call
// throws in Current().
ScriptedPlatform::~ScriptedPlatform()
{
    platform::RestoreLibraries();
    platform::SetClock(nullptr);
    platform::SetSocketLibrary(nullptr);
    Installed.store(nullptr);
    close(ReleaseFd);
}

// Replaces the destination's whole queue rather than appending to it; an empty vector restores
// plain answers.
void ScriptedPlatform::Script(const std::string &destination, std::vector<Outcome> outcomes)
{
    std::lock_guard guard(Lock);
    Outcomes[destination] = std::deque<Outcome>(outcomes.begin(), outcomes.end());
}

void ScriptedPlatform::ScriptName(const std::string &name, std::vector<std::optional<std::string>> answers)
{
    std::lock_guard guard(Lock);
    Names[name] = std::deque<std::optional<std::string>>(answers.begin(), answers.end());
}

// While nonzero, every open fails with this error and is neither counted nor logged.
void ScriptedPlatform::FailOpen(int error)
{
    std::lock_guard guard(Lock);
    OpenError = error;
}

void ScriptedPlatform::Hold() { Held.store(true); }

// Held is cleared before the write, so a sender woken by the write finds it false and leaves its
// wait loop.
void ScriptedPlatform::Release()
{
    Held.store(false);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(ReleaseFd, &one, sizeof one);
}

void ScriptedPlatform::Append(const std::string &entry)
{
    std::lock_guard guard(Lock);
    Entries.push_back(entry);
}

// Returns a copy taken under the lock, so a test can read the log while sends go on in other
// threads.
std::vector<std::string> ScriptedPlatform::Log() const
{
    std::lock_guard guard(Lock);
    return Entries;
}

std::vector<ScriptedPlatform::Send> ScriptedPlatform::Sends() const
{
    std::lock_guard guard(Lock);
    return Sent;
}

int ScriptedPlatform::Startups() const
{
    std::lock_guard guard(Lock);
    return StartupCount;
}

int ScriptedPlatform::Cleanups() const
{
    std::lock_guard guard(Lock);
    return CleanupCount;
}

int ScriptedPlatform::OpenHandles() const
{
    std::lock_guard guard(Lock);
    return Handles;
}

// Counts every call, failed ones included, and fills the record whatever the outcome; the
// requested version is ignored. The zeroed record plus the size-1 copy keep the description
// terminated. With StartupsBeforeFailure 2, calls 1 and 2 return StartupResult and call 3 onward
// returns 10091.
int ScriptedPlatform::Startup(uint16_t, platform::WSAData &data)
{
    std::lock_guard guard(Lock);
    ++StartupCount;
    data = platform::WSAData{};
    data.wVersion = Version;
    data.wHighVersion = HighVersion;
    std::strncpy(data.szDescription, Description.c_str(), sizeof data.szDescription - 1);
    data.iMaxSockets = 256;
    data.iMaxUdpDg = 65467;
    if (StartupsBeforeFailure >= 0 && StartupCount > StartupsBeforeFailure)
        return 10091;
    return StartupResult;
}

int ScriptedPlatform::Cleanup()
{
    std::lock_guard guard(Lock);
    ++CleanupCount;
    return 0;
}

uint32_t ScriptedPlatform::InetAddr(const std::string &text) { return ::inet_addr(text.c_str()); }

std::optional<uint32_t> ScriptedPlatform::ResolveName(const std::string &name)
{
    std::lock_guard guard(Lock);
    Entries.push_back("resolve " + name);
    auto found = Names.find(name);
    if (found == Names.end() || found->second.empty())
        return std::nullopt;
    const std::optional<std::string> answer = found->second.front();
    if (found->second.size() > 1)
        found->second.pop_front();
    if (!answer)
        return std::nullopt;
    return ::inet_addr(answer->c_str());
}

// Time moves only through Sleep or a test writing Now; Sleep logs and advances it at once, without
// waiting.
uint32_t ScriptedPlatform::TickCount() { return Now.load(); }

void ScriptedPlatform::Sleep(uint32_t milliseconds)
{
    Append("sleep " + std::to_string(milliseconds));
    Now.fetch_add(milliseconds);
}

// Each handle is a new int holding the open count at that moment; CloseHandle deletes it.
platform::HANDLE ScriptedPlatform::OpenHandle()
{
    std::lock_guard guard(Lock);
    if (OpenError) {
        platform::SetLastError(OpenError);
        return platform::INVALID_HANDLE_VALUE;
    }
    ++Handles;
    Entries.push_back("open");
    return new int(Handles);
}

// Null and invalid handles return false and leave the count and log untouched.
bool ScriptedPlatform::CloseHandle(platform::HANDLE handle)
{
    if (!handle || handle == platform::INVALID_HANDLE_VALUE)
        return false;
    delete static_cast<int *>(handle);
    std::lock_guard guard(Lock);
    --Handles;
    Entries.push_back("close");
    return true;
}

// Waits with no timeout on either the release eventfd or the stop signal, and rechecks both
// conditions after each wake.
void ScriptedPlatform::WaitWhileHeld()
{
    pollfd waits[2] = {{ReleaseFd, POLLIN, 0}, {platform::StopSignalFd(), POLLIN, 0}};
    while (Held.load() && !platform::StopRequested())
        poll(waits, 2, -1);
}

// An unscripted or emptied queue leaves the default Answer(). The send is logged and its data
// copied under the lock but before the wait, so a test sees a held send in Sends and Log. The lock
// is released before waiting so that other threads can read the log or call Release.
uint32_t ScriptedPlatform::SendEcho(platform::HANDLE handle, uint32_t destination, void *requestData,
                                    uint16_t requestSize, platform::TIPINFO *options, void *replyBuffer,
                                    uint32_t replySize, uint32_t timeout)
{
    Outcome outcome = Answer();
    {
        std::lock_guard guard(Lock);
        if (!handle || handle == platform::INVALID_HANDLE_VALUE) {
            // As the system's library does: no socket, no echo.
            platform::SetLastError(platform::IP_GENERAL_FAILURE);
            return 0;
        }
        const std::string to = Dotted(destination);
        const auto *bytes = static_cast<const uint8_t *>(requestData);
        Sent.push_back(Send{to, std::vector<uint8_t>(bytes, bytes + requestSize), requestSize,
                            options ? options->Ttl : uint8_t{0}, replySize, timeout});
        Entries.push_back("send " + to);
        // operator[] creates an empty queue for a destination never scripted, which yields the
        // default answer.
        auto &queue = Outcomes[to];
        if (!queue.empty()) {
            outcome = queue.front();
            queue.pop_front();
        }
    }
    WaitWhileHeld();
    if (outcome.Throws)
        throw std::bad_alloc();
    platform::TICMPECHO record;
    record.Address = outcome.From.empty() ? destination : ::inet_addr(outcome.From.c_str());
    record.Status = outcome.Status;
    record.RTT = outcome.RTT;
    record.RttFraction = outcome.RttFraction;
    record.Options.Ttl = outcome.Ttl;
    // A non-reply still overwrites the reply buffer, with a zeroed record, and reports its status
    // as the last error.
    if (!outcome.Replied) {
        record = platform::TICMPECHO{};
        platform::SetLastError(outcome.Status);
    }
    std::memcpy(replyBuffer, &record, sizeof record);
    return outcome.Replied ? 1 : 0;
}

// An empty name refuses the library outright; a name that is not an entry point leaves all three
// in place.
BrokenEchoLibrary::BrokenEchoLibrary(const std::string &missingEntryPoint)
{
    if (missingEntryPoint.empty()) {
        platform::RefuseLibrary("ICMP.DLL");
        return;
    }
    auto entries = ScriptedEntryPoints();
    entries.erase(missingEntryPoint);
    platform::RegisterLibrary("ICMP.DLL", entries);
}

// Restores the libraries, then brings back the scripted entry points if a ScriptedPlatform is
// still installed, so this object can live inside one.
BrokenEchoLibrary::~BrokenEchoLibrary()
{
    platform::RestoreLibraries();
    if (Installed.load())
        platform::RegisterLibrary("ICMP.DLL", ScriptedEntryPoints());
}
