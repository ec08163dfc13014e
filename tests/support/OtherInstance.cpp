/*
 * Holds a file the way another instance would, on a thread that polls two descriptors: an inotify
 * watch for the file's next open, and an eventfd that the destructor signals. A wake from the
 * watch commits a pending save before letting go. A wake from the eventfd only lets go.
 */
#include "tests/support/OtherInstance.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

OtherInstance::OtherInstance(const std::string &fileName) : Reading(std::make_unique<platform::TFileStream>(fileName))
{
    Start(fileName);
}

OtherInstance::OtherInstance(const std::string &fileName, const std::string &content)
    : Saving(std::make_unique<platform::TFileReplacement>(fileName))
{
    Saving->WriteBuffer(content.data(), content.size());
    Start(fileName);
}

// Watches for opens only once the file is held, so its own open is not one.
void OtherInstance::Start(const std::string &fileName)
{
    Watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(Watch, fileName.c_str(), IN_OPEN);
    Stop = ::eventfd(0, EFD_CLOEXEC);
    Thread = std::thread([this] { HoldUntilOpened(); });
}

void OtherInstance::HoldUntilOpened()
{
    pollfd waits[] = {{Watch, POLLIN, 0}, {Stop, POLLIN, 0}};
    while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    // Commit happens only when the watch fired; a wake from Stop alone leaves Opened false.
    Opened = (waits[0].revents & POLLIN) != 0;
    if (Opened && Saving)
        Saving->Commit();
    Saving.reset();
    Reading.reset();
}

OtherInstance::~OtherInstance()
{
    const uint64_t one = 1;
    // The write wakes the thread even if it has already returned, and join then waits for it.
    [[maybe_unused]] const auto written = ::write(Stop, &one, sizeof one);
    Thread.join();
    ::close(Stop);
    ::close(Watch);
}
