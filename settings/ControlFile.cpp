/*
 * Writes and reads the control file as key and value line pairs, with the tag tables shared by
 * both directions. ApplyControlFile tries each line as a key for the next, hands window and column
 * values to the target and numbers to settings through member pointers, and reads host pairs after
 * "[Hosts]". ReadControlFile loads the file and feeds its lines to ApplyControlFile.
 */
#include "settings/ControlFile.h"

#include "platform/files/FileEntry.h"
#include "platform/files/StreamErrors.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Cp932.h"
#include "platform/text/IntegerConversion.h"

#include <QString>
#include <new>
#include <utility>

using platform::IntToStr;
using platform::StrToInt;

namespace {

// Made once: the reader tries every line of the file against them.
const std::string &ColWidthTag(int column)
{
    // Built once on the first call; column must lie in 0 to StoredColumns-1, giving "[ColWidth0]"
    // to "[ColWidth4]".
    static const auto tags = [] {
        std::array<std::string, StoredColumns> made;
        for (int n = 0; n < StoredColumns; ++n)
            made[static_cast<size_t>(n)] = "[ColWidth" + IntToStr(n) + "]";
        return made;
    }();
    return tags[static_cast<size_t>(column)];
}

const std::pair<const char *, TWindowValue> WindowTags[] = {
    {"[Height]", TWindowValue::Height},
    {"[Width]", TWindowValue::Width},
    {"[Top]", TWindowValue::Top},
    {"[Left]", TWindowValue::Left},
};

// Member pointers let one table serve both the writer and ApplyTag, so a tag added here is written
// and read alike.
const std::pair<const char *, int32_t TMonitorSettings::*> NumberTags[] = {
    {"[pingCount]", &TMonitorSettings::pingCount},     {"[pingWait]", &TMonitorSettings::pingWait},
    {"[pingTimeOut]", &TMonitorSettings::pingTimeOut}, {"[pingSize]", &TMonitorSettings::pingSize},
    {"[pingTTL]", &TMonitorSettings::pingTTL},         {"[AutoTime]", &TMonitorSettings::AutoTime},
};

const std::pair<const char *, bool TMonitorSettings::*> SwitchTags[] = {
    {"[AutoExec]", &TMonitorSettings::AutoExec},
    {"[Exec]", &TMonitorSettings::Exec},
};

void AddPair(platform::TStringList &lines, const std::string &key, const std::string &value)
{
    lines.Add(key);
    lines.Add(value);
}

// Applies the tag the key names, if any.
void ApplyTag(const std::string &key, const std::string &value, TControlFileTarget &target, TMonitorSettings &settings)
{
    // Every tag opens so; most lines of a long file are no tag.
    if (!key.starts_with('['))
        return;
    for (const auto &[tag, which] : WindowTags)
        if (key == tag)
            target.SetWindowValue(which, StrToInt(value));
    for (int column = 0; column < StoredColumns; ++column)
        if (key == ColWidthTag(column))
            target.SetColWidth(column, StrToInt(value));
    for (const auto &[tag, field] : NumberTags)
        if (key == tag)
            settings.*field = StrToInt(value);
    // Any non-zero integer, such as '2' or '-1', turns a switch on; the writer stores only '1' or
    // '0'.
    for (const auto &[tag, field] : SwitchTags)
        if (key == tag)
            settings.*field = StrToInt(value) != 0;
}

} // namespace

platform::TStringList ControlFileLines(const TControlFileContent &content)
{
    platform::TStringList lines;
    lines.Add(platform::ToCp932(QStringLiteral("Quorvelコントロールファイル")));
    lines.Add("");
    // In WindowTags order, Height, Width, Top, Left, because the loop below pairs them by index.
    const int32_t window[] = {content.Height, content.Width, content.Top, content.Left};
    for (size_t i = 0; i < std::size(WindowTags); ++i)
        AddPair(lines, WindowTags[i].first, IntToStr(window[i]));
    for (int column = 0; column < StoredColumns; ++column)
        AddPair(lines, ColWidthTag(column), IntToStr(content.ColWidths[static_cast<size_t>(column)]));
    for (const auto &[tag, field] : NumberTags)
        AddPair(lines, tag, IntToStr(content.Settings.*field));
    for (const auto &[tag, field] : SwitchTags)
        AddPair(lines, tag, content.Settings.*field ? "1" : "0");
    lines.Add("");
    lines.Add("[Hosts]");
    // The reader ends the list at an empty host line, so an empty Host here hides every pair after
    // it.
    for (const TControlFileHost &host : content.Hosts)
        AddPair(lines, host.Host, host.Note);
    lines.Add("[end]");
    return lines;
}

int ApplyControlFile(const platform::TStringList &lines, TControlFileTarget &target, TMonitorSettings &settings,
                     int hostLimit)
{
    const int count = lines.Count();
    int added = 0;
    int leftOut = 0;
    // A line is both the value of the line before it and a key for the line after it.
    for (int i = 1; i < count; ++i) {
        if (lines[i - 1] != "[Hosts]") {
            ApplyTag(lines[i - 1], lines[i], target, settings);
            continue;
        }
        // Example: "[Hosts]" at index 0, then 'a', 'n1', '', 'x', 'y', '[Top]', '5': j stops at 3,
        // i becomes 6, and after ++i the next key is '[Top]' at 6.
        int j = i;
        for (; j + 1 < count && !lines[j].empty(); j += 2) {
            // added and leftOut carry across repeated "[Hosts]" blocks, so hostLimit caps the
            // whole file, not each block.
            if (added < hostLimit) {
                target.AddHost(lines[j], lines[j + 1]);
                ++added;
            } else {
                target.LeaveOutHost();
                ++leftOut;
            }
        }
        // A last host line with no note line after it is dropped here.
        if (j + 1 >= count)
            return leftOut;
        // An empty host line ends the list; the two lines after it are
        // never keys, and the scan takes L(j + 3) as its next key.
        i = j + 3;
    }
    return leftOut;
}

TControlFileRead ReadControlFile(TControlFileTarget &target, TMonitorSettings &settings, int hostLimit)
{
    return ReadControlFile(ControlFile, target, settings, hostLimit);
}

TControlFileRead ReadControlFile(const std::string &path, TControlFileTarget &target, TMonitorSettings &settings,
                                 int hostLimit)
{
    TControlFileRead read;
    // No file: empty Text, LeftOut 0, and target and settings untouched.
    if (!platform::FileEntryExists(path))
        return read;
    try {
        read.Text = platform::ReadWholeFile(path, ControlFileSizeLimit);
        platform::TStringList lines;
        lines.SetText(read.Text);
        read.LeftOut = ApplyControlFile(lines, target, settings, hostLimit);
    } catch (const std::bad_alloc &) {
        throw platform::EFNoMemoryError(path);
    }
    return read;
}

QString LeftOutHostsMessage(int hostLimit, int leftOut)
{
    // The first arg fills %1 with the limit, the second %2 with the count.
    return QStringLiteral("ホストは %1 件までです。コントロールファイルにある残りの %2 件は読み込みませんでした。")
        .arg(hostLimit)
        .arg(leftOut);
}
