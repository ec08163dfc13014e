/*
 * Fills one posix_spawnattr_t in the constructor and destroys it in the destructor; copying is
 * deleted so it is destroyed once.
 */
#include "platform/process/SpawnAttributes.h"

#include <csignal>

namespace platform {

TSpawnAttributes::TSpawnAttributes(std::initializer_list<int> defaultSignals, bool ownProcessGroup)
{
    posix_spawnattr_init(&Attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : defaultSignals)
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&Attributes, &none);
    posix_spawnattr_setsigdefault(&Attributes, &defaults);
    // Without these flags the mask and defaults set above are not applied.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownProcessGroup) {
        // Group 0 gives the child a group whose ID is its own process ID.
        posix_spawnattr_setpgroup(&Attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&Attributes, flags);
}

TSpawnAttributes::~TSpawnAttributes() { posix_spawnattr_destroy(&Attributes); }

} // namespace platform
