/*
 * Refuses text that code page 932 cannot hold before encoding, so the error quotes the typed text.
 */
#include "platform/text/TextToInt.h"

#include "platform/text/Cp932.h"
#include "platform/text/IntegerConversion.h"

namespace platform {

int32_t TextToInt(const QString &text)
{
    if (!Cp932CanHold(text))
        throw NotAnInteger(text);
    return StrToInt(ToCp932(text));
}

} // namespace platform
