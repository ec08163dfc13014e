/*
 * Adds '.' after a last UTF-16 unit above U+002E; empty text, or text ending '!', stays as it is.
 */
#include "platform/text/FinalPeriod.h"

namespace platform {

QString WithFinalPeriod(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace platform
