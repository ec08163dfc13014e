/*
 * Reads a window's captions, client rectangle and frame margins from the output of xprop and
 * xwininfo, run as child processes with a fixed UTF-8 locale. ToolOutput runs each tool, Fields
 * splits the output into name-value pairs, and ReadXWindow assembles XWindowFacts from them.
 * WindowManagerRuns and RunXTool reuse the same runner.
 */
#include "tests/support/XWindowFacts.h"

#include "tests/support/ProgramProcess.h"

#include <QDir>
#include <QHash>
#include <QProcessEnvironment>
#include <sys/wait.h>

namespace {

constexpr int ToolTimeoutMs = 30000;

// The tool's standard output, or nothing with a warning. Texts come in
// UTF-8 whatever encoding the property holds.
std::optional<QString> ToolOutput(const QStringList &command)
{
    // The C.UTF-8 locale keeps the tools' labels fixed and their text in UTF-8, which the parsing
    // below depends on.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    ProgramProcess tool;
    if (const QString failure = tool.Start(command, QDir::currentPath(), environment); !failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return std::nullopt;
    }
    // A timeout, death by a signal or a nonzero exit code each count as failure, with the process
    // account in the warning.
    if (!tool.WaitForEnd(ToolTimeoutMs) || !WIFEXITED(tool.Status()) || WEXITSTATUS(tool.Status()) != 0) {
        qWarning("%s: %s", qPrintable(command.join(u' ')), qPrintable(tool.Account()));
        return std::nullopt;
    }
    return QString::fromUtf8(tool.Out());
}

// "NAME = VALUE" and "NAME: VALUE" lines by name; a property that is not
// set has none.
QHash<QString, QString> Fields(const QString &output, const QString &separator)
{
    QHash<QString, QString> fields;
    for (const QString &line : output.split(u'\n')) {
        // Only the first separator splits the line, so a value may contain it again. A line that
        // starts with the separator or lacks it is skipped.
        const qsizetype at = line.indexOf(separator);
        if (at > 0)
            fields.insert(line.left(at).trimmed(), line.mid(at + separator.size()).trimmed());
    }
    return fields;
}

// xprop's quoted text, with its escapes undone.
QString Unquoted(QString text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    // With the quotes stripped, escaped quotes are undone first and then escaped backslashes.
    return text.replace("\\\"", "\"").replace("\\\\", "\\");
}

} // namespace

std::optional<XWindowFacts> ReadXWindow(WId window)
{
    const QString id = QString::number(window);
    const auto properties =
        ToolOutput({"xprop", "-id", id, "-notype", "_NET_WM_NAME", "WM_NAME", "_NET_FRAME_EXTENTS"});
    const auto geometry = ToolOutput({"xwininfo", "-id", id});
    if (!properties || !geometry)
        return std::nullopt;

    // xprop separates with " = " and xwininfo with ":".
    const QHash<QString, QString> property = Fields(*properties, " = ");
    const QHash<QString, QString> shape = Fields(*geometry, ":");
    // An unmapped or unviewable window yields nothing, even when both tools succeeded.
    if (shape.value("Map State") != "IsViewable")
        return std::nullopt;
    XWindowFacts facts;
    facts.NetWmName = Unquoted(property.value("_NET_WM_NAME"));
    facts.WmName = Unquoted(property.value("WM_NAME"));
    // Missing fields read as 0.
    facts.Client = QRect(shape.value("Absolute upper-left X").toInt(), shape.value("Absolute upper-left Y").toInt(),
                         shape.value("Width").toInt(), shape.value("Height").toInt());
    // Left, right, top, bottom.
    const QStringList extents = property.value("_NET_FRAME_EXTENTS").split(", ");
    // Any count other than four leaves the frame empty. "4, 6, 30, 8" becomes left 4, top 30,
    // right 6, bottom 8, because QMargins takes left, top, right, bottom.
    if (extents.size() == 4)
        facts.Frame = QMargins(extents[0].toInt(), extents[2].toInt(), extents[1].toInt(), extents[3].toInt());
    return facts;
}

bool WindowManagerRuns()
{
    // "window id" appears only when the root property is set.
    const auto root = ToolOutput({"xprop", "-root", "-notype", "_NET_SUPPORTING_WM_CHECK"});
    return root && root->contains("window id");
}

bool RunXTool(const QStringList &command) { return ToolOutput(command).has_value(); }
