#include "platform/grid/DrawText.h"

#include "platform/text/Cp932.h"

#include <QPainter>

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// A cell's text may run to megabytes (a host or note from a hand-edited
// control file), and Qt lays out all it is given, shown or not. Every
// character Qt draws takes a pixel or more, and every line a pixel or more
// of height; so past rect's width in characters, or past its height in
// lines, nothing shows. The margin is for glyphs that reach beyond their
// own advance. (A form feed takes none; counting it too only shortens a
// line that runs on after a great many of them.)
constexpr int64_t ShownMargin = 16;

std::string_view Counted(const std::string &text, int length)
{
    const std::string_view bytes(text);
    if (length < 0)
        return bytes.substr(0, bytes.find('\0'));
    return bytes.substr(0, static_cast<size_t>(length));
}

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The bytes of the character at at, as Qt draws it: a double-byte
// character or a single byte, with prefixes together with an ampersand
// before it, which only marks it ("&&" is one ampersand).
size_t CharacterLength(std::string_view text, size_t at, bool prefixes)
{
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const size_t mark = prefixes && byte(at) == '&' && at + 1 < text.size() ? 1 : 0;
    const size_t first = at + mark;
    if (IsLeadByte(byte(first)) && first + 1 < text.size() && IsTrailByte(byte(first + 1)))
        return mark + 2;
    return mark + 1;
}

// Where the text stands count characters after at.
size_t After(std::string_view text, size_t at, int64_t count, bool prefixes)
{
    for (; count > 0 && at < text.size(); --count)
        at += CharacterLength(text, at, prefixes);
    return at;
}

int64_t CharacterCount(std::string_view text, bool prefixes)
{
    int64_t count = 0;
    for (size_t at = 0; at < text.size(); ++count)
        at += CharacterLength(text, at, prefixes);
    return count;
}

// At most limit characters of one line: its start when left-aligned, its
// end when right-aligned, its middle when centred.
std::string_view ShownOfLine(std::string_view line, int64_t limit, unsigned format)
{
    const bool prefixes = !(format & DT_NOPREFIX);
    int64_t skipped = 0;
    if (format & (DT_CENTER | DT_RIGHT)) {
        const int64_t count = CharacterCount(line, prefixes);
        if (count <= limit)
            return line;
        skipped = format & DT_CENTER ? (count - limit) / 2 : count - limit;
    }
    const size_t begin = After(line, 0, skipped, prefixes);
    return line.substr(begin, After(line, begin, limit, prefixes) - begin);
}

// The part of text that rect can show, its line breaks as they were.
std::string Shown(std::string_view text, const QRect &rect, unsigned format)
{
    const int64_t perLine = std::max(rect.width(), 0) + ShownMargin;
    if (format & DT_SINGLELINE)
        return std::string(ShownOfLine(text, perLine, format));
    const int64_t lines = std::max(rect.height(), 0) + ShownMargin;
    std::string shown;
    // Each kind of break is searched for again only once passed.
    size_t cr = text.find('\r');
    size_t lf = text.find('\n');
    size_t at = 0;
    for (int64_t line = 1;; ++line) {
        if (cr < at)
            cr = text.find('\r', at);
        if (lf < at)
            lf = text.find('\n', at);
        const size_t end = std::min({cr, lf, text.size()});
        shown += ShownOfLine(text.substr(at, end - at), perLine, format);
        if (end == text.size() || line == lines)
            return shown;
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        shown += text.substr(end, at - end);
    }
}

int QtFlags(unsigned format)
{
    int flags = Qt::AlignLeft | Qt::AlignTop;
    if (format & DT_CENTER)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags = (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignBottom;
    }
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

} // namespace

void InflateRect(QRect &rect, int dx, int dy) { rect.adjust(-dx, -dy, dx, dy); }

int DrawTextA(QPainter *dc, const std::string &text, int length, QRect &rect, unsigned format)
{
    if (!dc)
        return 0;
    QString shown = FromCp932(Shown(Counted(text, length), rect, format));
    // Windows breaks lines at CR, LF and CR LF alike; Qt only at LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Qt clips to the rect itself unless told not to.
    QRect drawn;
    dc->drawText(rect, QtFlags(format), shown, &drawn);

    const bool fromTop = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
    return fromTop ? drawn.bottom() + 1 - rect.top() : drawn.height();
}

} // namespace platform
