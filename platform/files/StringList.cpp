/*
 * Splits text into lines, joins them back with CR LF, and saves the joined text through a
 * replacement that is committed only after the whole write.
 */
#include "platform/files/StringList.h"

#include "platform/files/FileReplacement.h"

namespace platform {

void TStringList::SetText(std::string_view text)
{
    Lines.clear();
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            Lines.emplace_back(text.substr(start));
            break;
        }
        Lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // CR LF counts as one break: "a\r\nb" gives a, b, while "a\n\rb" gives a, an empty line,
        // b.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

std::string TStringList::Text() const
{
    std::string text;
    for (const std::string &line : Lines)
        text += line + "\r\n";
    return text;
}

void TStringList::SaveToFile(const std::string &fileName) const
{
    // A throw before Commit drops the replacement, leaving the old file as it was.
    TFileReplacement file(fileName);
    const std::string text = Text();
    file.WriteBuffer(text.data(), text.size());
    file.Commit();
}

} // namespace platform
