#pragma once

#include <QString>

namespace platform {

// The text the exception display shows: "." is appended when the last
// character sorts after ".".
QString WithFinalPeriod(const QString &message);

} // namespace platform
