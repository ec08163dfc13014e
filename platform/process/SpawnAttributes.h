#pragma once

#include <initializer_list>
#include <spawn.h>

namespace platform {

// The attributes posix_spawn starts a child with: no signal blocked and the
// signals given at their defaults, whatever this process holds or ignores,
// and, when asked, a process group of its own.
class TSpawnAttributes {
public:
    TSpawnAttributes(std::initializer_list<int> defaultSignals, bool ownProcessGroup);
    ~TSpawnAttributes();
    TSpawnAttributes(const TSpawnAttributes &) = delete;
    TSpawnAttributes &operator=(const TSpawnAttributes &) = delete;

    const posix_spawnattr_t *Get() const { return &Attributes; }

private:
    posix_spawnattr_t Attributes;
};

} // namespace platform
