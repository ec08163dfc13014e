#include "platform/text/Cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <utility>

namespace platform {

namespace {

// ICU's Microsoft variant: 0x5C is the backslash and 0x8160 the full-width
// tilde, as Windows has them.
constexpr char CodecName[] = "windows-31j";

// Each call converts a complete text, never a piece of a longer one.
constexpr QStringConverter::Flags WholeText = QStringConverter::Flag::Stateless;

// The JIS X 0208 characters that EUC-JP and Shift_JIS decoders (glibc's
// among them) give for codes where code page 932 has characters of its own:
// the JIS form first, then the code page's.
constexpr std::array<std::pair<char16_t, char16_t>, 6> OneWayForms{{
    {u'\u301C', u'\uFF5E'}, // wave dash, 81 60
    {u'\u2016', u'\u2225'}, // double vertical line, 81 61
    {u'\u2212', u'\uFF0D'}, // minus sign, 81 7C
    {u'\u00A2', u'\uFFE0'}, // cent sign, 81 91
    {u'\u00A3', u'\uFFE1'}, // pound sign, 81 92
    {u'\u00AC', u'\uFFE2'}, // not sign, 81 CA
}};

// The text with each JIS form in the code page's own, character for
// character, so positions stay.
QString CodePageForm(QString text)
{
    for (const auto &[jis, own] : OneWayForms)
        text.replace(QChar(jis), QChar(own));
    return text;
}

// Whether text in the code page's forms comes back from its bytes as it
// was. Fresh converters every time: a reset leaves the error of an earlier
// conversion standing.
bool RoundTrips(QStringView text)
{
    QStringEncoder encoder(CodecName, WholeText);
    const QByteArray bytes = encoder(text);
    // The substitute bytes decode to U+FFFD, so a text holding U+FFFD itself
    // would come back unchanged; only the encoder's error tells.
    if (encoder.hasError())
        return false;
    // The encoder drops a lone surrogate without reporting it.
    QStringDecoder decoder(CodecName, WholeText);
    return QString(decoder(bytes)) == text;
}

} // namespace

QString FromCp932(const std::string &bytes)
{
    // Opening the codec costs more than most conversions: every painted
    // cell converts its text, so each thread keeps one decoder.
    thread_local QStringDecoder decoder(CodecName, WholeText);
    return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToCp932(const QString &text)
{
    QStringEncoder encoder(CodecName, WholeText);
    const QByteArray bytes = encoder(CodePageForm(text));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool Cp932CanHold(const QString &text) { return RoundTrips(CodePageForm(text)); }

std::optional<TCharacterSpan> FirstUnstorable(const QString &text)
{
    const QString own = CodePageForm(text);
    if (RoundTrips(own))
        return std::nullopt;
    // A surrogate pair is one character; a lone surrogate is one of its own.
    for (qsizetype at = 0; at < own.size();) {
        const qsizetype length =
            own.at(at).isHighSurrogate() && at + 1 < own.size() && own.at(at + 1).isLowSurrogate() ? 2 : 1;
        if (!RoundTrips(QStringView(own).mid(at, length)))
            return TCharacterSpan{at, length};
        at += length;
    }
    return std::nullopt;
}

} // namespace platform
