/*
 * Owns at most one descriptor, -1 meaning none. A move hands the descriptor over and leaves the
 * source at -1, so only one owner ever closes it, and Reset closes the held descriptor before
 * taking the new one.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace platform {

// Owns a file descriptor: closes it when dropped or given another.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor() { Reset(); }
    TDescriptor(TDescriptor &&other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
    TDescriptor &operator=(TDescriptor &&other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.Fd, -1));
        return *this;
    }

    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }
    void Reset(int fd = -1)
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = fd;
    }

private:
    int Fd = -1;
};

} // namespace platform
