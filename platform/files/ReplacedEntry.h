#pragma once

#include "platform/files/Descriptor.h"

#include <string>

namespace platform {

// The directory entry that a replacement of a file name puts its new file in,
// found the way the kernel's path walk finds the name for this process with
// fs.protected_symlinks set, whatever the sysctl says: a link in a sticky,
// world-writable directory is followed only when this process's user or the
// directory's owner owns it. That holds for every link on the way: the name,
// a chain of links, links among the directories of a link's target. ".." is
// the parent of the directory the walk has reached, not a step back along
// the text. At most 40 links.
//
// The walk ends in a directory, held open, and a name in it that is no
// followed link, so that what was checked is what gets replaced whatever
// happens to the names on the way. A link whose target is missing is itself
// the entry: the new file takes its place. Refused when a link may not be
// followed, after more than 40 links, where a directory on the way is
// missing or no directory, or where the name ends in a directory.
class TReplacedEntry {
public:
    explicit TReplacedEntry(const std::string &fileName);

    bool Refused() const { return !Dir.Valid(); }
    // The directory, opened with O_PATH, for the *at calls.
    int Directory() const { return Dir.Get(); }
    const std::string &Name() const { return EntryName; }
    // The entry is a link to a missing file: there is no old file.
    bool DanglingLink() const { return Dangling; }

private:
    TDescriptor Dir;
    std::string EntryName;
    bool Dangling = false;
};

} // namespace platform
