#pragma once

#include <linux/capability.h>

// Takes a capability out of the calling thread's effective set while it
// lives, as a root process without it runs. Capabilities belong to each
// thread, so the rest of the process keeps it; the permitted set keeps it
// too, so that it can be taken back.
class CapabilityDropped {
public:
    explicit CapabilityDropped(int capability);
    ~CapabilityDropped();
    CapabilityDropped(const CapabilityDropped &) = delete;
    CapabilityDropped &operator=(const CapabilityDropped &) = delete;

private:
    __user_cap_data_struct Saved[_LINUX_CAPABILITY_U32S_3]{};
    bool Dropped = false;
};
