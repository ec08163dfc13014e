/*
 * Formats a THostChange in three ways: as a tab-separated text line, as a compact one-line JSON
 * object, and as name and value pairs for a command's environment. All three take their time from
 * EventTime and their state words from HostStateName. Only the text line escapes host and note.
 * JSON escapes its own strings, and the environment takes the texts unchanged.
 */
#include "app/sweep/ChangeEvent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace {

QString Escaped(const std::string &utf8)
{
    QString line;
    // Decoding to code points means a character outside the Basic Multilingual Plane is tested and
    // copied whole, not as two surrogate halves.
    for (const char32_t code : QString::fromStdString(utf8).toUcs4()) {
        const QChar::Category category = QChar::category(code);
        // Tab, LF and CR are tested before the generic control branch so that they get their short
        // escapes. For example, a note "a<TAB>b" becomes the six characters a\tb, which leaves the
        // line's real tabs as its only separators.
        if (code == U'\\')
            line += QStringLiteral("\\\\");
        else if (code == U'\t')
            line += QStringLiteral("\\t");
        else if (code == U'\n')
            line += QStringLiteral("\\n");
        else if (code == U'\r')
            line += QStringLiteral("\\r");
        else if (category == QChar::Other_Control && code < 0x100)
            line += QStringLiteral("\\x%1").arg(static_cast<uint>(code), 2, 16, QLatin1Char('0'));
        else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                 category == QChar::Separator_Paragraph)
            line += QStringLiteral("\\u%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'));
        else
            line += QString::fromUcs4(&code, 1);
    }
    return line;
}

} // namespace

// Converting to UTC first makes the ISO text end in Z, whatever zone the time came in.
std::string EventTime(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs).toStdString(); }

std::string ChangeEventText(const THostChange &change, const QDateTime &time)
{
    // The state words come from a fixed set, so they need no escaping.
    const QString states = QString::fromStdString(HostStateName(change.Old) + " → " + HostStateName(change.New));
    return QStringList{QString::fromStdString(EventTime(time)), Escaped(change.Host), Escaped(change.Note), states}
        .join(QLatin1Char('\t'))
        .toStdString();
}

std::string ChangeEventJson(const THostChange &change, const QDateTime &time)
{
    // QJsonObject keeps its keys sorted, so the field order of the output line is not the order
    // written here. Row goes out as a JSON number, not a string.
    const QJsonObject event{
        {QStringLiteral("time"), QString::fromStdString(EventTime(time))},
        {QStringLiteral("host"), QString::fromStdString(change.Host)},
        {QStringLiteral("note"), QString::fromStdString(change.Note)},
        {QStringLiteral("old"), QString::fromStdString(HostStateName(change.Old))},
        {QStringLiteral("new"), QString::fromStdString(HostStateName(change.New))},
        {QStringLiteral("row"), change.Row},
    };
    // Compact output has no newline, not even at the end, and QJsonDocument escapes control
    // characters in the strings itself.
    return QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString();
}

std::vector<std::pair<std::string, std::string>> ChangeVariables(const THostChange &change, const QDateTime &time)
{
    // Row becomes decimal text, so row 3 gives QUORVEL_ROW=3.
    return {
        {"QUORVEL_HOST", change.Host},
        {"QUORVEL_NOTE", change.Note},
        {"QUORVEL_OLD_STATE", HostStateName(change.Old)},
        {"QUORVEL_NEW_STATE", HostStateName(change.New)},
        {"QUORVEL_TIME", EventTime(time)},
        {"QUORVEL_ROW", std::to_string(change.Row)},
    };
}
