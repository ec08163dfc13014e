/*
 * Keeps a process-wide table of named libraries, guarded by a mutex, each library a map from entry
 * point names to addresses; handles are pointers into that table. Registrations and refusals take
 * effect by case-folded name. ICMP.DLL is the only built-in library; it is created on first load
 * and reused after that.
 */
#include "platform/net/Libraries.h"

#include "platform/net/IcmpLibrary.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

struct LoadedLibrary {
    std::map<std::string, void *> EntryPoints;
};

namespace {

std::string Folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

struct Registry {
    std::mutex Lock;
    // Libraries stay loaded for the life of the process, so handles never dangle.
    std::deque<LoadedLibrary> Loaded;
    // A name mapped to nullopt is refused; a name mapped to a library loads that library instead
    // of any built-in.
    std::map<std::string, std::optional<const LoadedLibrary *>> Registered;
    // Made once and kept across RestoreLibraries, so the built-in ICMP handle always stays the
    // same.
    const LoadedLibrary *BuiltInIcmp = nullptr;
};

Registry &TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

HMODULE LoadLibraryA(const std::string &name)
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.Lock);
    const std::string key = Folded(name);
    // Registrations are checked before the built-in name, so a refused or replaced ICMP.DLL takes
    // precedence over the built-in one.
    if (auto found = registry.Registered.find(key); found != registry.Registered.end())
        return found->second.value_or(nullptr);
    if (key != "ICMP.DLL")
        return nullptr;
    if (!registry.BuiltInIcmp)
        registry.BuiltInIcmp = &registry.Loaded.emplace_back(LoadedLibrary{IcmpEntryPoints()});
    return registry.BuiltInIcmp;
}

void *GetProcAddress(HMODULE library, const std::string &name)
{
    if (!library)
        return nullptr;
    // Entry point names must match exactly; only library names are case-folded.
    const auto found = library->EntryPoints.find(name);
    return found == library->EntryPoints.end() ? nullptr : found->second;
}

void RegisterLibrary(const std::string &name, std::map<std::string, void *> entryPoints)
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.Lock);
    // Each registration adds a new entry; an earlier library under the same name stays in Loaded,
    // so its handles stay valid.
    registry.Registered[Folded(name)] = &registry.Loaded.emplace_back(LoadedLibrary{std::move(entryPoints)});
}

void RefuseLibrary(const std::string &name)
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.Lock);
    registry.Registered[Folded(name)] = std::nullopt;
}

void RestoreLibraries()
{
    Registry &registry = TheRegistry();
    std::lock_guard guard(registry.Lock);
    registry.Registered.clear();
}

} // namespace platform
