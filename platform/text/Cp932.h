#pragma once

#include <QString>
#include <optional>
#include <string>

namespace platform {

// The one conversion between the model's code page 932 bytes and the
// widgets' text. Every call builds its own converters, so any thread may call.
QString FromCp932(const std::string &bytes);
// Characters code page 932 lacks become substitute bytes; check with
// Cp932CanHold before storing text a user typed. The JIS forms that the
// code page takes one way (〜 U+301C, − U+2212, ‖ U+2016, ¢ U+00A2,
// £ U+00A3, ¬ U+00AC) become its bytes for them and read back as its own
// forms (～ U+FF5E, － U+FF0D, ∥ U+2225, ￠ U+FFE0, ￡ U+FFE1, ￢ U+FFE2).
std::string ToCp932(const QString &text);
// True when every character survives the trip to code page 932 and back,
// as itself or as the code page's own form of it.
bool Cp932CanHold(const QString &text);
// Where a character stands in a text, in UTF-16 units: a surrogate pair is
// one character of two units.
struct TCharacterSpan {
    qsizetype Start;
    qsizetype Length;
};

// The first character that code page 932 cannot hold; none when it holds
// them all.
std::optional<TCharacterSpan> FirstUnstorable(const QString &text);

} // namespace platform
