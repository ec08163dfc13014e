/*
 * Parses 32-bit integers from text byte by byte, and builds the error that names a refused text.
 * Parse picks hexadecimal by prefix or else decimal, and StrToInt decodes a refused text from code
 * page 932 for NotAnInteger to cut and quote.
 */
#include "platform/text/IntegerConversion.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace platform {

namespace {

std::optional<uint32_t> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint32_t>(c - 'A' + 10);
    return std::nullopt;
}

// A value above 0xFFFFFFFF is refused, and 'FFFFFFFF' reads as the pattern -1.
std::optional<int32_t> ParseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        const auto digit = HexDigit(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + *digit;
        // Checked per digit so a long run of digits cannot overflow.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::optional<int32_t> ParseDecimal(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // A minus sign allows one more: '-2147483648' reaches magnitude 2147483648, equal to the
    // limit, and negates to INT32_MIN.
    const int64_t limit = negative ? -int64_t{INT32_MIN} : int64_t{INT32_MAX};
    int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::optional<int32_t> Parse(std::string_view text)
{
    // Only spaces are skipped; text of spaces alone becomes empty, since find_first_not_of gives
    // npos and min caps it at the size.
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    // No sign may come before a prefix: '-0x10' falls to ParseDecimal and fails on 'x'.
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"})
        if (text.starts_with(prefix))
            return ParseHex(text.substr(prefix.size()));
    return ParseDecimal(text);
}

} // namespace

int32_t StrToInt(const std::string &text)
{
    if (const auto value = Parse(text))
        return *value;
    // Two bytes a character at most: enough of a long text to show it cut.
    throw NotAnInteger(FromCp932(text.substr(0, static_cast<size_t>(2 * (ShownRefusedLength + 1)))));
}

EConvertError NotAnInteger(const QString &text)
{
    QString shown = text;
    if (shown.size() > ShownRefusedLength) {
        // Never half a surrogate pair.
        shown.truncate(shown[ShownRefusedLength - 1].isHighSurrogate() ? ShownRefusedLength - 1 : ShownRefusedLength);
        shown += QStringLiteral("…");
    }
    // Appended in place: GCC 12 sees a false overlap in "'" + std::string
    // at -O2 and above.
    std::string message = "'";
    message += shown.toStdString();
    message += "' は整数ではありません";
    return EConvertError(message);
}

std::string IntToStr(int32_t value) { return std::to_string(value); }

} // namespace platform
