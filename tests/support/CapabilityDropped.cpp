/*
 * Lowers one capability in the calling thread's effective set for the object's lifetime, using
 * capget and capset directly. The destructor restores the saved sets only if the lowering got
 * through.
 */
#include "tests/support/CapabilityDropped.h"

#include <QTest>
#include <algorithm>
#include <iterator>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The calling thread's own sets: pid 0.
__user_cap_header_struct Header() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

} // namespace

CapabilityDropped::CapabilityDropped(int capability)
{
    auto header = Header();
    QCOMPARE(::syscall(SYS_capget, &header, Saved), 0L);
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(Saved), std::end(Saved), lowered);
    lowered[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    QCOMPARE(::syscall(SYS_capset, &header, lowered), 0L);
    // A failed QCOMPARE returns from the constructor before this line, so the destructor then
    // writes nothing back.
    Dropped = true;
}

CapabilityDropped::~CapabilityDropped()
{
    auto header = Header();
    if (Dropped)
        ::syscall(SYS_capset, &header, Saved);
}
