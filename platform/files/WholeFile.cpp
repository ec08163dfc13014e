/*
 * Reads a whole file into one buffer after checking the size it had when opened against the
 * caller's limit.
 */
#include "platform/files/WholeFile.h"

#include "platform/files/FileStream.h"
#include "platform/files/StreamErrors.h"

namespace platform {

std::string ReadWholeFile(const std::string &fileName, int64_t sizeLimit)
{
    TFileStream stream(fileName);
    if (stream.Size() > sizeLimit)
        throw EFTooLargeError(fileName, stream.Size(), sizeLimit);
    // The buffer is sized from the size at open; ReadBuffer throws EReadError if fewer bytes
    // arrive.
    std::string content(static_cast<size_t>(stream.Size()), '\0');
    stream.ReadBuffer(content.data(), content.size());
    return content;
}

} // namespace platform
