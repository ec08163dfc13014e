// Code page 932 bytes from files to text. Decoding takes any bytes; the text
// it gives, where it holds no substitute, survives the trip back to bytes.
// The bytes themselves may change on the first trip (some characters have
// two codes), but never again after it. The same text typed in the JIS forms
// that input methods give stores as the same bytes and reads back as the
// code page's own forms.
#include "platform/text/Cp932.h"

#include <cstdlib>

using platform::Cp932CanHold;
using platform::FirstUnstorable;
using platform::FromCp932;
using platform::ToCp932;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The text with each of the code page's own forms in the JIS form that
// glibc's EUC-JP decoder gives for the same code.
QString InJisForms(QString text)
{
    return text.replace(QChar(0xFF5E), QChar(0x301C))
        .replace(QChar(0x2225), QChar(0x2016))
        .replace(QChar(0xFF0D), QChar(0x2212))
        .replace(QChar(0xFFE0), QChar(0x00A2))
        .replace(QChar(0xFFE1), QChar(0x00A3))
        .replace(QChar(0xFFE2), QChar(0x00AC));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QString text = FromCp932(std::string(reinterpret_cast<const char *>(bytes), size));
    if (text.contains(QChar::ReplacementCharacter)) {
        Require(!Cp932CanHold(text) && FirstUnstorable(text).has_value());
        return 0;
    }
    Require(Cp932CanHold(text));
    Require(!FirstUnstorable(text));
    const std::string encoded = ToCp932(text);
    Require(FromCp932(encoded) == text);
    Require(ToCp932(FromCp932(encoded)) == encoded);

    const QString typed = InJisForms(text);
    Require(Cp932CanHold(typed));
    Require(ToCp932(typed) == encoded);
    return 0;
}
