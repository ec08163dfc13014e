#pragma once

#include "platform/text/Exception.h"

#include <cstdint>
#include <string>

namespace platform {

// File and stream failures. File names are native (UTF-8) paths, so they go
// into the messages as they are.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string &fileName) : EStreamError("ファイル " + fileName + " は開けません") {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string &fileName) : EStreamError("ファイル " + fileName + " を作成できません") {}
};

// A file larger than its reader takes.
class EFTooLargeError : public EStreamError {
public:
    EFTooLargeError(const std::string &fileName, int64_t size, int64_t limit)
        : EStreamError("ファイル " + fileName + " は " + std::to_string(size) + " バイトあり、読み込める大きさ " +
                       std::to_string(limit) + " バイトを超えています")
    {
    }
};

// Memory ran out while a file was being read.
class EFNoMemoryError : public EStreamError {
public:
    explicit EFNoMemoryError(const std::string &fileName)
        : EStreamError("ファイル " + fileName + " を読み込むためのメモリが足りません")
    {
    }
};

// Fewer bytes read than asked.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("ストリームからの読み込みエラー") {}
};

// Fewer bytes written than asked.
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("ストリームへの書き込みエラー") {}
};

} // namespace platform
