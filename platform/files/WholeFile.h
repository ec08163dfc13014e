#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The whole file, opened with exclusive sharing (TFileStream). A file larger
// than sizeLimit is refused before anything is read (EFTooLargeError).
std::string ReadWholeFile(const std::string &fileName, int64_t sizeLimit);

} // namespace platform
