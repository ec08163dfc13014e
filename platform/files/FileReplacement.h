#pragma once

#include "platform/files/ReplacedEntry.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// Creates a file or replaces it whole. Writes go to a temporary file in the
// same directory; Commit flushes it to disk and renames it over the name.
// Until then the old file stays as it was, and a replacement dropped without
// Commit removes its temporary file, so a failed write never leaves the file
// empty or cut short. The temporary files of replacements whose process was
// killed before it could remove them are removed on the way.
//
// An existing file must be a regular file we may write to; it stays locked
// (flock, as TFileStream takes it, waited for as long) until the replacement
// ends. The replacement gets its permissions and, saved by root, its owner
// and group. Otherwise, when the temporary file cannot be made or root cannot
// give it the owner, EFCreateError. A symbolic link is written through, so
// the link stays a link, where the kernel would let this process follow it
// (TReplacedEntry); a link it would not follow is EFCreateError too.
class TFileReplacement {
public:
    explicit TFileReplacement(const std::string &fileName);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement &) = delete;
    TFileReplacement &operator=(const TFileReplacement &) = delete;

    // Hands the old file's bytes, as they stand under the lock, to piece in
    // order, a piece at a time; nothing when there is no old file.
    // EFOpenError when we may write the old file but not read it, EReadError
    // when reading fails.
    void ReadOld(const std::function<void(std::string_view)> &piece) const;
    // Gives the copy the old file's permissions (and owner, as the
    // replacement gets them) and writes the old file's bytes into it; errors
    // as ReadOld's and WriteBuffer's, and the copy's EFCreateError.
    void CopyOldTo(TFileReplacement &copy) const;
    // A file that does not exist yet gets exactly these permissions,
    // whatever the umask, for readers that run as other users; an old file's
    // stay as they were. EFCreateError when they cannot be set.
    void GiveNewFileMode(mode_t mode);
    // Writes every byte; a short write (disk full) raises EWriteError.
    void WriteBuffer(const void *buffer, size_t count);
    // Flushes to disk (EWriteError) and puts the file in place (EFCreateError).
    void Commit();

private:
    // Closes both files and removes the temporary one if it is still there.
    void Release();

    std::string FileName;
    TReplacedEntry Target;
    // In the target's directory.
    std::string TemporaryName;
    int Fd = -1;
    // The old file, locked while it is being replaced, and its status.
    int OldFd = -1;
    struct stat Old {};
};

} // namespace platform
