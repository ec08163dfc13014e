// quorvel-sweep as a process of its own, in a scratch directory with a
// control file: the table on standard output, the window's messages on
// standard error, the exit status, and a control file left as it was.
#include "app/sweep/SweepCommandLine.h"
#include "platform/text/Cp932.h"
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "tests/support/EchoSockets.h"
#include "tests/support/LoopbackHosts.h"
#include "tests/support/NetnsLab.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

// Where the program runs: here, needing no ICMP socket, opening some, or
// finding no font with Japanese glyphs; or in the lab's client namespace,
// with or without the right to open ICMP sockets.
enum class Place { Here, HereWithIcmp, HereWithoutJapaneseFont, InLab, InLabWithoutIcmp };

// Status stays -1 when the program was killed, crashed or never started, which matches none of the
// exit codes the rows expect (0 to 3). Out and Err hold the two streams decoded as UTF-8.
struct Outcome {
    int Status = -1;
    QString Out;
    QString Err;
};

using Rows = QList<QStringList>;

// The first line of every text table, tab-separated and ending in a newline. The fifth label holds
// an ideographic space (U+3000), so comparisons need that exact character. With no hosts, the
// whole expected output is this line alone.
const QString Header = QStringLiteral("成功\t回数\tメッセージ\tホスト\t備　考\n");

// A label longer than 63 bytes: the resolver library refuses the name
// before any query leaves the machine, and .invalid would never resolve.
const QString Unresolvable = QString(64, 'x') + QStringLiteral(".invalid");

// The note carries U+FF5E, which only code page 932 (not plain Shift-JIS)
// holds as 81 60.
const QString JapaneseNote = QStringLiteral("本社　サーバ～");

QString Table(const Rows &rows)
{
    QString text = Header;
    for (const QStringList &row : rows)
        text += row.join('\t') + '\n';
    return text;
}

// Two quick echoes a host; the dropped echo of the lab costs one timeout.
TMonitorSettings QuickSettings(int32_t pingCount = 2, bool exec = false)
{
    // Only count, wait, timeout and Exec are set. Every other field keeps its default, which the
    // JSON row expects to show as size 64 and ttl 255.
    TMonitorSettings settings;
    settings.pingCount = pingCount;
    settings.pingWait = 0;
    // Besides bounding the wait for the lab's dropped echo, this figure is the upper limit that
    // jsonReadBack and csvReadBack accept for any round trip.
    settings.pingTimeOut = 500;
    // Exec turned on is the start-up sweep. The row that uses it expects exactly one table, so the
    // program must not sweep twice.
    settings.Exec = exec;
    return settings;
}

// What the window's writer stores for these settings and hosts.
QByteArray Written(const TMonitorSettings &settings, const QList<QStringList> &hostsAndNotes)
{
    // Height, width and column widths are fixed here, so the files written for different cases
    // differ only in settings and hosts.
    TControlFileContent content;
    content.Height = 274;
    content.Width = 450;
    content.ColWidths = {120, 120, 120, 120, 120};
    content.Settings = settings;
    for (const QStringList &host : hostsAndNotes)
        content.Hosts.push_back({platform::ToCp932(host[0]), platform::ToCp932(host.value(1))});
    // The bytes come as ControlFileLines renders them. The malformed-value row depends on them
    // containing "[pingCount]\r\n2\r\n" with CRLF line ends.
    return QByteArray::fromStdString(ControlFileLines(content).Text());
}

// A fontconfig file whose only fonts are DejaVu's, where installed: none
// with Japanese glyphs. It includes nothing, so neither the system's nor
// the user's font directories come in.
QByteArray LatinOnlyFontConfig(const QString &cacheDirectory)
{
    // The cache directory is escaped because it is placed inside XML. The caller hands the file to
    // fontconfig through FONTCONFIG_FILE, so only this configuration is read.
    return QStringLiteral("<?xml version=\"1.0\"?>\n"
                          "<fontconfig>\n"
                          "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                          "  <cachedir>%1</cachedir>\n"
                          "</fontconfig>\n")
        .arg(cacheDirectory.toHtmlEscaped())
        .toUtf8();
}

// Seconds a sweep may take: far more than any case below needs.
constexpr int SweepTimeLimit = 60;

// Runs the program with the caller's network namespace. The display
// variables go, so that the program has to pick the offscreen platform
// itself; a runtime directory of its own keeps Qt from warning about one.
// A program that hangs is killed, and the outcome's standard error says so.
Outcome RunSweep(const QStringList &command, const QString &directory, const QString &runtime,
                 const QProcessEnvironment &extra = {})
{
    // The run starts from the test's own environment, so PATH and HOME pass through.
    // bareEnvironment covers the opposite case with env -i.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables and no platform chosen, the child has no display to fall back on.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    // XDG_RUNTIME_DIR points at the one temporary directory the test object holds for its whole
    // life, shared by every run.
    environment.insert("XDG_RUNTIME_DIR", runtime);
    // The caller's variables are inserted last, so they override the system's and the runtime
    // directory. Only sweep() passes any, namely FONTCONFIG_FILE.
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    // The command's first element is the program and the rest are its arguments, so the list must
    // not be empty. Under setpriv, the first element is setpriv itself.
    process.start(command.front(), command.mid(1));
    // waitForFinished returns false both on timeout and when the program could not start. The
    // state check below tells the two apart.
    const bool finished = process.waitForFinished(SweepTimeLimit * 1000);
    if (!finished && process.state() != QProcess::NotRunning) {
        // The program is killed and then waited for, so that it is reaped before its stderr is
        // read.
        process.kill();
        process.waitForFinished();
        // A hang returns status -1 and no output. Err holds the kill note plus whatever the
        // program had written, so a failing QCOMPARE on Err shows why.
        return {-1,
                {},
                QStringLiteral("quorvel-sweep did not finish in %1 s and was killed; its standard error:\n%2")
                    .arg(SweepTimeLimit)
                    .arg(QString::fromUtf8(process.readAllStandardError()))};
    }
    // This branch covers a start failure or a crash. errorString names which, and the -1 status
    // equals no expected code.
    if (!finished || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, process.errorString() + '\n' + QString::fromUtf8(process.readAllStandardError())};
    // On a normal exit, the exit code and both streams are returned exactly as written, decoded as
    // UTF-8.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Long enough ago that any write would move the time.
const QDateTime Stamp = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// The tool run on the text as its standard input, to its end; whether it
// ended in time.
bool FedTo(QProcess &tool, const QString &program, const QStringList &arguments, const QString &text)
{
    // The whole text is written and the write channel is closed so the tool sees end of input.
    // Without that, Python's csv reader and promtool would wait for more input and time out, and
    // FedTo would return false.
    tool.start(program, arguments);
    tool.write(text.toUtf8());
    tool.closeWriteChannel();
    return tool.waitForFinished(SweepTimeLimit * 1000);
}

} // namespace

// These declarations let QTest data columns hold Place and an optional control file, where an
// absent file means none is written.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestQuorvelSweep : public QObject {
    Q_OBJECT

    NetnsLab Lab;
    // This stays empty when the lab is built and raw sockets are selected. Otherwise it holds the
    // first reason found, which the lab cases use to skip.
    QString LabUnavailable;
    // Empty means ICMP echoes can be sent from here. Rows marked HereWithIcmp, and the functions
    // that ping loopback, skip when it holds a reason.
    QString EchoUnavailable;
    // The runtime directory given to every run as XDG_RUNTIME_DIR. It lives as long as the test
    // object.
    QTemporaryDir Runtime;

private slots:
    void initTestCase()
    {
        // QUORVEL_SWEEP_PROGRAM is the program's path. If it is not executable, nothing below can
        // run.
        QVERIFY(QFileInfo(QStringLiteral(QUORVEL_SWEEP_PROGRAM)).isExecutable());
        QVERIFY(Runtime.isValid());
        // The echo check is independent of the lab, so it runs even where network namespaces are
        // missing.
        EchoUnavailable = WhyNoEchoSockets();
        LabUnavailable = NetnsLab::Unavailable();
        // Each lab step runs only while no reason has been found yet, so LabUnavailable keeps the
        // earliest one: namespaces missing, then building failed, then raw sockets could not be
        // selected.
        if (LabUnavailable.isEmpty())
            LabUnavailable = Lab.Build();
        if (LabUnavailable.isEmpty())
            LabUnavailable = Lab.SelectSocketKind(NetnsLab::SocketKind::Raw);
    }

    // Removes the lab after the last test function has run.
    void cleanupTestCase() { Lab.Remove(); }

    // Each name_data function fills the rows that QTest runs the function of the same name with,
    // once per row.
    void sweep_data();
    void sweep();
    void unreadableControlFile();
    void controlFileElsewhere_data();
    void controlFileElsewhere();
    void bareEnvironment();
    void formats_data();
    void formats();
    void jsonReadBack();
    void csvReadBack();
    void exposition();
    void check_data();
    void check();
    void textfileOfOneSweep_data();
    void textfileOfOneSweep();

private:
    QString RunOnLab(const QList<QStringList> &hosts, const QStringList &arguments, Outcome &outcome);
};

// One host of each kind the lab has, and a name resolved nowhere; the
// notes carry what CSV has to quote.
const QList<QStringList> LabHosts{{NetnsLab::AnsweringHost, "up"},
                                  {NetnsLab::AlternatingHost, "flaky, \"half\""},
                                  {NetnsLab::MutedHost, "silent"},
                                  {NetnsLab::UnreachableHost, ""},
                                  {Unresolvable, "gone"}};

// Runs the program with these hosts, two quick echoes each, in a scratch
// directory of the lab's client. Empty text, or why the test skips; a
// failure to set up fails the test.
QString TestQuorvelSweep::RunOnLab(const QList<QStringList> &hosts, const QStringList &arguments, Outcome &outcome)
{
    // The reason is returned rather than skipped on here, because QSKIP leaves only the function
    // it appears in. The callers QSKIP with this text.
    if (!LabUnavailable.isEmpty())
        return "no network namespaces for the lab: " + LabUnavailable;
    // The alternation is restarted before each run, so every run sees the same pattern from the
    // alternating host: one of its two echoes answered.
    const QString alternation = Lab.RestartAlternation();
    // QVERIFY2 returns from the function it appears in, which must return void. The lambda lets it
    // record a failure while RunOnLab returns a QString, and callers then check
    // QTest::currentTestFailed.
    [&] { QVERIFY2(alternation.isEmpty(), qPrintable(alternation)); }();
    // The directory and file must outlive the run. RunSweep waits for the program, so both are
    // removed only after it has ended.
    QTemporaryDir directory;
    QFile file(directory.filePath(ControlFile));
    [&] {
        QVERIFY(directory.isValid());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(Written(QuickSettings(), hosts)) > 0);
        file.close();
    }();
    // A failed set-up returns empty text, which is not a skip. The caller sees the recorded
    // failure and returns.
    if (QTest::currentTestFailed())
        return {};
    const QStringList command = QStringList{QStringLiteral(QUORVEL_SWEEP_PROGRAM)} + arguments;
    // RunInClient runs the lambda inside the lab's client namespace, and outcome, captured by
    // reference, is filled there. Lab runs get no extra environment.
    const QString failure = Lab.RunInClient([&] { outcome = RunSweep(command, directory.path(), Runtime.path()); });
    [&] { QVERIFY2(failure.isEmpty(), qPrintable(failure)); }();
    return {};
}

// An absent controlFile means no file is written. out and err are the whole expected streams. In
// the rows below, status is 0 when every host answered every echo, 1 when some echoes went
// unanswered and some were answered, 2 when none were answered or there were no hosts, and 3 when
// the program refused to sweep.
void TestQuorvelSweep::sweep_data()
{
    QTest::addColumn<std::optional<QByteArray>>("controlFile");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("status");

    // Three loopback hosts. The third carries the Japanese note, so a code page 932 note reaches
    // the output unchanged.
    const QList<QStringList> loopback{{"127.0.0.1", "loop"}, {"127.0.0.2", ""}, {"127.0.0.3", JapaneseNote}};
    // Each loopback host answers both echoes, and the message column then shows the host's
    // address.
    const Rows answered{{"2", "2", "127.0.0.1", "127.0.0.1", "loop"},
                        {"2", "2", "127.0.0.2", "127.0.0.2", ""},
                        {"2", "2", "127.0.0.3", "127.0.0.3", JapaneseNote}};
    // An empty string, expected for a stream that stays silent.
    const QString none;

    QTest::newRow("all answer") << std::optional(Written(QuickSettings(), loopback)) << QStringList{}
                                << Place::HereWithIcmp << Table(answered) << none << 0;
    // With the start-up sweep on, the output is the same single table as without it.
    QTest::newRow("start-up sweep") << std::optional(Written(QuickSettings(2, true), loopback)) << QStringList{}
                                    << Place::HereWithIcmp << Table(answered) << none << 0;
    // A name that does not resolve is still counted as two echoes sent and none received. With
    // nothing answered, the status is 2.
    QTest::newRow("name that cannot be resolved")
        << std::optional(Written(QuickSettings(), {{Unresolvable, "gone"}})) << QStringList{} << Place::HereWithIcmp
        << Table({{"0", "2", "Unknown host", Unresolvable, "gone"}}) << none << 2;
    // One host answered in full and one not at all, which gives status 1.
    QTest::newRow("answered and unresolved")
        << std::optional(Written(QuickSettings(), {{"127.0.0.1"}, {Unresolvable}})) << QStringList{}
        << Place::HereWithIcmp
        << Table({{"2", "2", "127.0.0.1", "127.0.0.1", ""}, {"0", "2", "Unknown host", Unresolvable, ""}}) << none << 1;
    // One host answers both echoes and the other one of two. The status is 1, not 0, because any
    // unanswered echo counts.
    QTest::newRow("every other echo dropped")
        << std::optional(Written(QuickSettings(), {{NetnsLab::AnsweringHost}, {NetnsLab::AlternatingHost, "flaky"}}))
        << QStringList{} << Place::InLab
        << Table({{"2", "2", NetnsLab::AnsweringHost, NetnsLab::AnsweringHost, ""},
                  {"1", "2", NetnsLab::AlternatingHost, NetnsLab::AlternatingHost, "flaky"}})
        << none << 1;
    // A control file with no hosts prints the header alone but exits with 2.
    QTest::newRow("no hosts") << std::optional(Written(QuickSettings(), {})) << QStringList{} << Place::Here << Header
                              << none << 2;
    // A sweep of nothing would pass for a result.
    QTest::newRow("no control file") << std::optional<QByteArray>() << QStringList{} << Place::Here << none
                                     << QStringLiteral("ファイル quorvel.ini が見つかりません.\n") << 3;
    // The table's header still has Japanese to draw.
    QTest::newRow("no font with Japanese glyphs") << std::optional(Written(QuickSettings(), {})) << QStringList{}
                                                  << Place::HereWithoutJapaneseFont << Header << none << 2;
    // A count of 0 sends no echo: both counts are 0, the message is Ping!, and the status is 2.
    QTest::newRow("no echoes") << std::optional(Written(QuickSettings(0), loopback)) << QStringList{}
                               << Place::HereWithIcmp
                               << Table({{"0", "0", "Ping!", "127.0.0.1", "loop"},
                                         {"0", "0", "Ping!", "127.0.0.2", ""},
                                         {"0", "0", "Ping!", "127.0.0.3", JapaneseNote}})
                               << none << 2;

    // LoopbackHost gives MaxHosts + 1 distinct hosts, one echo each. The table expects only the
    // first MaxHosts. The warning names 256 hosts and 1 left over, so it matches only while
    // MaxHosts is 256, and the status stays 0.
    QList<QStringList> tooMany;
    Rows firstHosts;
    for (int index = 0; index <= MaxHosts; ++index) {
        const QString host = QString::fromStdString(LoopbackHost(index));
        tooMany << QStringList{host};
        if (index < MaxHosts)
            firstHosts << QStringList{"1", "1", host, host, ""};
    }
    QTest::newRow("more hosts than the table holds")
        << std::optional(Written(QuickSettings(1), tooMany)) << QStringList{} << Place::HereWithIcmp
        << Table(firstHosts)
        << QStringLiteral("ホストは 256 件までです。コントロールファイルにある残りの 1 件は読み込みませんでした。\n")
        << 0;

    // Exec is on and hosts follow: neither the start-up sweep nor a later
    // one runs, and nothing is printed.
    QByteArray malformed = Written(QuickSettings(2, true), loopback);
    // The count is turned into text that is not an integer, leaving everything else in the file
    // unchanged.
    malformed.replace("[pingCount]\r\n2\r\n", "[pingCount]\r\nabc\r\n");
    QTest::newRow("malformed value line") << std::optional(malformed) << QStringList{} << Place::Here << none
                                          << QStringLiteral("'abc' は整数ではありません.\n") << 3;
    // Refused before it is read: its hosts are not swept.
    QByteArray tooLarge = Written(QuickSettings(), loopback);
    // The file is padded with newlines to exactly ControlFileSizeLimit + 1 bytes. The message's
    // figures, 1048577 and 1048576, match only while the limit is 1048576.
    tooLarge += QByteArray(ControlFileSizeLimit + 1 - tooLarge.size(), '\n');
    QTest::newRow("larger than the reader takes")
        << std::optional(tooLarge) << QStringList{} << Place::Here << none
        << QStringLiteral(
               "ファイル quorvel.ini は 1048577 バイトあり、読み込める大きさ 1048576 バイトを超えています.\n")
        << 3;
    // In the lab without the right to open ICMP sockets, the program prints the permission message
    // and exits with 3 before printing any table.
    QTest::newRow("echo component cannot be built")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{} << Place::InLabWithoutIcmp << none
        << QStringLiteral("ICMP ソケットを開く権限がありません。sysctl の net.ipv4.ping_group_range にこのユーザーの"
                          "グループを含めるか、setcap cap_net_raw+ep でプログラムに権限を与えて下さい。.\n")
        << 3;

    // --help prints SweepUsage() on stdout with status 0, and the control file is left as it was.
    QTest::newRow("--help") << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--help"} << Place::Here
                            << SweepUsage() << none << 0;
    QTest::newRow("unknown option") << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--verbose"}
                                    << Place::Here << none
                                    << QStringLiteral("quorvel-sweep: 引数 --verbose は使えません。"
                                                      "使い方は quorvel-sweep --help で表示します。\n")
                                    << 3;
    // --version prints the program name and QUORVEL_VERSION and nothing else.
    QTest::newRow("--version") << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--version"}
                               << Place::Here << QStringLiteral("quorvel-sweep " QUORVEL_VERSION "\n") << none << 0;
    // Builds the form every argument error takes: the program name, the reason, then the hint
    // pointing at --help. Such errors go to stderr with status 3.
    const auto refused = [](const QString &reason) {
        return "quorvel-sweep: " + reason + "使い方は quorvel-sweep --help で表示します。\n";
    };
    QTest::newRow("unknown format") << std::optional(Written(QuickSettings(), loopback))
                                    << QStringList{"--format", "xml"} << Place::Here << none
                                    << refused("形式 xml はありません。--format には text、csv、json、prometheus "
                                               "のいずれかを指定します。")
                                    << 3;
    QTest::newRow("format without its value")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--format"} << Place::Here << none
        << refused("引数 --format には値が要ります。") << 3;
    // %1 is filled in by each row with the threshold that was refused.
    const QString badThreshold = refused("しきい値 %1 は「応答時間(ms),損失率%」の形で、損失率は 100% までです"
                                         "（例: -w 100.0,20% -c 500.0,60%）。");
    // The -c value is valid, so only the -w value lacking a percent sign is named.
    QTest::newRow("threshold without a percent sign")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--check", "-w", "100,20", "-c", "500,60%"}
        << Place::Here << none << badThreshold.arg("100,20") << 3;
    // A loss of 101% is refused, because a loss may be at most 100%.
    QTest::newRow("loss threshold above 100 %") << std::optional(Written(QuickSettings(), loopback))
                                                << QStringList{"--check", "-w", "100,20%", "-c", "500,101%"}
                                                << Place::Here << none << badThreshold.arg("500,101%") << 3;
    // A warning whose time exceeds the critical one is refused, even though both are well formed.
    QTest::newRow("warning above critical")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--check", "-w", "600,20%", "-c", "500,60%"}
        << Place::Here << none << refused("-w のしきい値 600,20% が -c のしきい値 500,60% を超えています。") << 3;
    QTest::newRow("check without a critical threshold")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--check", "-w", "100,20%"} << Place::Here
        << none << refused("--check には -w と -c の両方が要ります。") << 3;
    QTest::newRow("thresholds without check")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"-w", "100,20%", "-c", "500,60%"}
        << Place::Here << none << refused("-w と -c は --check と共に使います。") << 3;
    // Per the message, only whole seconds from 1 to 86400 are taken. The three rows try 0, a
    // fraction and 86401, each just outside that range.
    const QString badWatch = refused("--watch の値 %1 は使えません。1 から 86400 までの整数（秒）を指定します。");
    QTest::newRow("watch of no seconds") << std::optional(Written(QuickSettings(), loopback))
                                         << QStringList{"--watch", "0"} << Place::Here << none << badWatch.arg("0")
                                         << 3;
    QTest::newRow("watch of a fraction") << std::optional(Written(QuickSettings(), loopback))
                                         << QStringList{"--watch", "1.5"} << Place::Here << none << badWatch.arg("1.5")
                                         << 3;
    QTest::newRow("watch longer than a day")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--watch", "86401"} << Place::Here << none
        << badWatch.arg("86401") << 3;
    // With --watch, only text and json are accepted as the format.
    QTest::newRow("watch with a table between its lines")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--watch", "60", "--format", "csv"}
        << Place::Here << none << refused("--watch では --format に text か json を指定します。") << 3;
    // --watch and --check cannot be combined.
    QTest::newRow("watch as a plugin") << std::optional(Written(QuickSettings(), loopback))
                                       << QStringList{"--watch", "60", "--check", "-w", "100,20%", "-c", "500,60%"}
                                       << Place::Here << none << refused("--check と --watch は同時に使えません。")
                                       << 3;
    // A command made only of a space counts as empty.
    QTest::newRow("watch with an empty command")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--watch", "60", "--on-change", " "}
        << Place::Here << none << refused("--on-change のコマンドが空です。") << 3;
    // --on-change needs --watch.
    QTest::newRow("command without a watch")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--on-change", "true"} << Place::Here
        << none << refused("--on-change は --watch と共に使います。") << 3;
    // A watch needs its control file as much as one sweep does.
    QTest::newRow("watch without a control file")
        << std::optional<QByteArray>() << QStringList{"--watch", "60"} << Place::Here << none
        << QStringLiteral("ファイル quorvel.ini が見つかりません.\n") << 3;
    // A watch fails the same way a single sweep does without ICMP, and it ends at once instead of
    // waiting out its period.
    QTest::newRow("watch without ICMP")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"--watch", "60"} << Place::InLabWithoutIcmp
        << none
        << QStringLiteral("ICMP ソケットを開く権限がありません。sysctl の net.ipv4.ping_group_range にこのユーザーの"
                          "グループを含めるか、setcap cap_net_raw+ep でプログラムに権限を与えて下さい。.\n")
        << 3;
    // The monitoring engine shows the plugin's line, and cron mails the error.
    QTest::newRow("check without a control file")
        << std::optional<QByteArray>() << QStringList{"--check", "-w", "100,20%", "-c", "500,60%"} << Place::Here
        << QStringLiteral("PING UNKNOWN - ファイル quorvel.ini が見つかりません.\n")
        << QStringLiteral("ファイル quorvel.ini が見つかりません.\n") << 3;
    // Qt's own options are arguments like any other.
    QTest::newRow("Qt's platform option")
        << std::optional(Written(QuickSettings(), loopback)) << QStringList{"-platform", "xcb"} << Place::Here << none
        << QStringLiteral("quorvel-sweep: 引数 -platform は使えません。使い方は quorvel-sweep --help で表示します。\n")
        << 3;
}

// The control file is written with an old modification time, the program is run, and then the
// streams, the status and the untouched directory are compared.
void TestQuorvelSweep::sweep()
{
    QFETCH(std::optional<QByteArray>, controlFile);
    QFETCH(QStringList, arguments);
    QFETCH(Place, place);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, status);

    // Only rows that send echoes from here need echo sockets. The Here rows end before sending
    // any.
    if (place == Place::HereWithIcmp && !EchoUnavailable.isEmpty())
        QSKIP(qPrintable(EchoUnavailable));
    QStringList command{QStringLiteral(QUORVEL_SWEEP_PROGRAM)};
    // Lab rows skip when the lab could not be built, and they restart the alternation so the flaky
    // host answers one echo of two.
    const bool inLab = place == Place::InLab || place == Place::InLabWithoutIcmp;
    if (inLab) {
        if (!LabUnavailable.isEmpty())
            QSKIP(qPrintable("no network namespaces for the lab: " + LabUnavailable));
        const QString failure = Lab.RestartAlternation();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    if (place == Place::InLabWithoutIcmp) {
        // The client refuses datagram sockets to every group, and without
        // CAP_NET_RAW even root opens no raw one.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not installed");
        // setpriv drops CAP_NET_RAW from both the inheritable and the bounding set. Nothing the
        // program runs as can regain it, not even root or file capabilities.
        command = QStringList{setpriv, "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--"} + command;
    }
    command += arguments;

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(ControlFile);
    if (controlFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Compares against the full size, so a short write fails here rather than showing up as a
        // parse error later.
        QCOMPARE(file.write(*controlFile), controlFile->size());
        // The data is flushed first, so no buffered write at close moves the time again after it
        // is set.
        QVERIFY(file.flush());
        // Stamp lies far in the past, so any write by the program would change the modification
        // time checked at the end.
        QVERIFY(file.setFileTime(Stamp, QFileDevice::FileModificationTime));
    }

    // The font directory is created for every row but used only by the row without a Japanese
    // font.
    QTemporaryDir fonts;
    QProcessEnvironment extra;
    if (place == Place::HereWithoutJapaneseFont) {
        QVERIFY(fonts.isValid());
        QFile config(fonts.filePath("fonts.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        QVERIFY(config.write(LatinOnlyFontConfig(fonts.filePath("cache"))) > 0);
        config.close();
        // FONTCONFIG_FILE makes fontconfig read this file instead of the system's configuration.
        extra.insert("FONTCONFIG_FILE", config.fileName());
        // Where fontconfig's own lister is installed, it confirms that the
        // file leaves no Japanese font.
        if (const QString fcList = QStandardPaths::findExecutable("fc-list"); !fcList.isEmpty()) {
            // fc-list with ":lang=ja" lists the files of fonts that cover Japanese. Run with the
            // same extra variables, it must print nothing.
            QProcess list;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(extra);
            list.setProcessEnvironment(environment);
            list.start(fcList, {":lang=ja", "file"});
            QVERIFY(list.waitForFinished(SweepTimeLimit * 1000));
            QCOMPARE(list.exitCode(), 0);
            QCOMPARE(list.readAllStandardOutput(), QByteArray());
        }
    }

    Outcome outcome;
    // Lab runs ignore extra, which only the font row fills, and that row runs here.
    if (inLab) {
        const QString failure = Lab.RunInClient([&] { outcome = RunSweep(command, directory.path(), Runtime.path()); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    } else {
        outcome = RunSweep(command, directory.path(), Runtime.path(), extra);
    }

    // Err is compared first, so a mismatch shows the program's own message before any difference
    // in output or status.
    QCOMPARE(outcome.Err, err);
    QCOMPARE(outcome.Out, out);
    QCOMPARE(outcome.Status, status);
    // Nothing written: the same file with the same time, or still none.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             controlFile ? QStringList{ControlFile} : QStringList{});
    // The bytes and the time must both match what was written, which proves the program did not
    // rewrite its control file.
    if (controlFile) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), *controlFile);
        QCOMPARE(QFileInfo(path).lastModified(), Stamp);
    }
}

// A control file that cannot be read, here a directory, which even root
// cannot open as a file: the window's error and no table.
void TestQuorvelSweep::unreadableControlFile()
{
    // quorvel.ini is created as a directory, so opening it as a file fails whoever runs the test.
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QVERIFY(QDir(directory.path()).mkdir(ControlFile));

    const Outcome outcome = RunSweep({QStringLiteral(QUORVEL_SWEEP_PROGRAM)}, directory.path(), Runtime.path());

    QCOMPARE(outcome.Err, QStringLiteral("ファイル quorvel.ini は開けません.\n"));
    QCOMPARE(outcome.Out, QString());
    QCOMPARE(outcome.Status, 3);
    // Afterwards it is still a directory and nothing else has appeared beside it.
    QVERIFY(QFileInfo(directory.filePath(ControlFile)).isDir());
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{ControlFile});
}

// --control-file is read in place of the working directory's quorvel.ini,
// which holds other hosts here.
void TestQuorvelSweep::controlFileElsewhere_data()
{
    // The placeholders are replaced in controlFileElsewhere before the program runs.
    QTest::addColumn<QStringList>("arguments"); // %1: a directory beside the working one, %2: the working one
    QTest::addColumn<QString>("file");

    // A relative path is taken from the program's working directory, which is the working
    // temporary directory.
    QTest::newRow("relative") << QStringList{"--control-file", "elsewhere.ini"} << "%2/elsewhere.ini";
    QTest::newRow("absolute, Japanese name")
        << QStringList{"--control-file", "%1/ホスト 一覧.ini"} << "%1/ホスト 一覧.ini";
    QTest::newRow("joined by =") << QStringList{"--control-file=%1/x.ini"} << "%1/x.ini";
}

void TestQuorvelSweep::controlFileElsewhere()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);

    if (!EchoUnavailable.isEmpty())
        QSKIP(qPrintable(EchoUnavailable));
    QTemporaryDir working;
    QTemporaryDir beside;
    QVERIFY(working.isValid() && beside.isValid());
    // Returns true only if the file opened and every byte was written.
    const auto write = [](const QString &path, const QByteArray &content) {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
    };
    // The path is taken by value, so the substitutions change a copy.
    const auto placed = [&](QString path) { return path.replace("%1", beside.path()).replace("%2", working.path()); };
    QVERIFY(write(working.filePath(ControlFile), Written(QuickSettings(1), {{"127.0.0.9", "default"}})));
    QVERIFY(write(placed(file), Written(QuickSettings(1), {{"127.0.0.2", "given"}})));
    QStringList command{QStringLiteral(QUORVEL_SWEEP_PROGRAM)};
    for (const QString &argument : arguments)
        command << placed(argument);

    const Outcome outcome = RunSweep(command, working.path(), Runtime.path());

    QCOMPARE(outcome.Err, QString());
    // Only the given file's host appears, with one echo answered.
    QCOMPARE(outcome.Out, Table({{"1", "1", "127.0.0.2", "127.0.0.2", "given"}}));
    QCOMPARE(outcome.Status, 0);
}

// As cron starts it: no variable at all, not even XDG_RUNTIME_DIR, HOME or
// PATH. Standard error stays empty.
void TestQuorvelSweep::bareEnvironment()
{
    if (!EchoUnavailable.isEmpty())
        QSKIP(qPrintable(EchoUnavailable));
    // env -i starts the program with an empty environment, unlike RunSweep, which starts from the
    // test's own.
    const QString env = QStandardPaths::findExecutable("env");
    QVERIFY2(!env.isEmpty(), "env is not installed");
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QFile file(directory.filePath(ControlFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(Written(QuickSettings(), {{"127.0.0.1", "loop"}})) > 0);
    file.close();

    QProcess process;
    process.setWorkingDirectory(directory.path());
    // JSON is asked for, so the output can be checked as a whole object without caring about its
    // figures.
    process.start(env, {"-i", QStringLiteral(QUORVEL_SWEEP_PROGRAM), "--format", "json"});
    QVERIFY(process.waitForFinished(SweepTimeLimit * 1000));

    // Empty stderr means the program needed none of the missing variables, such as the runtime
    // directory, to run quietly.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QJsonDocument::fromJson(process.readAllStandardOutput()).isObject());
}

// Round trips and times differ from run to run: each becomes a mark, so
// that the rest compares exactly.
QString Masked(QString text)
{
    // The masks run in order. A number with three decimals between commas (a CSV round trip, as in
    // ",0.123,") becomes <ms>. The JSON rtt, duration and start values are replaced while their
    // keys are kept. The Prometheus rtt and duration samples are matched whole-line under
    // MultilineOption. A figure between = and ms, as in the check's perfdata, is masked, and so is
    // the figure after "worst RTA". The list is static, so the patterns are compiled once.
    static const QList<std::pair<QRegularExpression, QString>> masks{
        {QRegularExpression(QStringLiteral("(?<=,)\\d+\\.\\d{3}(?=,)")), QStringLiteral("<ms>")},
        {QRegularExpression(QStringLiteral("(\"rtt_\\w+_ms\": )[-+.e0-9]+")), QStringLiteral("\\1<ms>")},
        {QRegularExpression(QStringLiteral("(\"duration_seconds\": )[-+.e0-9]+")), QStringLiteral("\\1<s>")},
        {QRegularExpression(QStringLiteral("(\"start\": )\"[^\"]*\"")), QStringLiteral("\\1<time>")},
        {QRegularExpression(QStringLiteral("^(quorvel_rtt_seconds\\{.*\\}|quorvel_sweep_duration_seconds) \\S+$"),
                            QRegularExpression::MultilineOption),
         QStringLiteral("\\1 <s>")},
        {QRegularExpression(QStringLiteral("(?<==)\\d+\\.\\d{3}(?=ms)")), QStringLiteral("<ms>")},
        {QRegularExpression(QStringLiteral("(worst RTA )\\d+\\.\\d{3}")), QStringLiteral("\\1<ms>")},
    };
    // Each pattern replaces all of its matches before the next one runs.
    for (const auto &[pattern, mark] : masks)
        text.replace(pattern, mark);
    return text;
}

void TestQuorvelSweep::formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("out");

    // An alias, so the lab's unresolvable name reads as a host in the rows below.
    const QString unknown = Unresolvable;
    // Host order follows the control file, and each failure has its own message in place of an
    // address.
    QTest::newRow("text") << "text"
                          << Table({{"2", "2", NetnsLab::AnsweringHost, NetnsLab::AnsweringHost, "up"},
                                    {"1", "2", NetnsLab::AlternatingHost, NetnsLab::AlternatingHost, "flaky, \"half\""},
                                    {"0", "2", "Request timed out", NetnsLab::MutedHost, "silent"},
                                    {"0", "2", "Destination host unreachable", NetnsLab::UnreachableHost, ""},
                                    {"0", "2", "Unknown host", Unresolvable, "gone"}});
    // Eleven columns. The note with a comma and quotes is quoted, with its quotes doubled.
    // Unanswered hosts leave rtt and ttl empty, and the unresolved name also leaves address empty.
    QTest::newRow("csv") << "csv"
                         << QStringLiteral("host,note,address,sent,received,loss_percent,rtt_min_ms,rtt_avg_ms,"
                                           "rtt_max_ms,ttl,message\n"
                                           "198.18.1.2,up,198.18.1.2,2,2,0,<ms>,<ms>,<ms>,63,198.18.1.2\n"
                                           "198.18.3.2,\"flaky, \"\"half\"\"\",198.18.3.2,2,1,50,<ms>,<ms>,<ms>,63,"
                                           "198.18.3.2\n"
                                           "198.18.2.2,silent,198.18.2.2,2,0,100,,,,,Request timed out\n"
                                           "198.18.4.2,,198.18.4.2,2,0,100,,,,,Destination host unreachable\n"
                                           "%1,gone,,2,0,100,,,,,Unknown host\n")
                                .arg(unknown);
    // The keys are in alphabetical order, as QJsonDocument writes an object's keys. %7 stands for
    // all three round trips, which are masked alike.
    const QString hostObject = QStringLiteral("        {\n"
                                              "            \"address\": %1,\n"
                                              "            \"host\": \"%2\",\n"
                                              "            \"loss_percent\": %3,\n"
                                              "            \"message\": \"%4\",\n"
                                              "            \"note\": \"%5\",\n"
                                              "            \"received\": %6,\n"
                                              "            \"rtt_avg_ms\": %7,\n"
                                              "            \"rtt_max_ms\": %7,\n"
                                              "            \"rtt_min_ms\": %7,\n"
                                              "            \"sent\": 2,\n"
                                              "            \"ttl\": %8\n"
                                              "        }");
    // An empty address becomes JSON null, and any other is quoted. Unanswered hosts get null round
    // trips and a null ttl, answered ones <ms> and 63.
    const auto host = [&](const QString &address, const QString &name, const QString &loss, const QString &message,
                          const QString &note, const QString &received, bool answered) {
        return hostObject.arg(address.isEmpty() ? QStringLiteral("null") : '"' + address + '"', name, loss, message,
                              note, received, answered ? "<ms>" : "null", answered ? "63" : "null");
    };
    const QStringList hostObjects{
        host("198.18.1.2", "198.18.1.2", "0", "198.18.1.2", "up", "2", true),
        host("198.18.3.2", "198.18.3.2", "50", "198.18.3.2", "flaky, \\\"half\\\"", "1", true),
        host("198.18.2.2", "198.18.2.2", "100", "Request timed out", "silent", "0", false),
        host("198.18.4.2", "198.18.4.2", "100", "Destination host unreachable", "", "0", false),
        host("", unknown, "100", "Unknown host", "gone", "0", false)};
    // The settings object echoes QuickSettings: count 2, wait 0, timeout 500.
    QTest::newRow("json") << "json"
                          << QStringLiteral("{\n"
                                            "    \"duration_seconds\": <s>,\n"
                                            "    \"hosts\": [\n"
                                            "%1\n"
                                            "    ],\n"
                                            "    \"settings\": {\n"
                                            "        \"count\": 2,\n"
                                            "        \"size\": 64,\n"
                                            "        \"timeout_ms\": 500,\n"
                                            "        \"ttl\": 255,\n"
                                            "        \"wait_ms\": 0\n"
                                            "    },\n"
                                            "    \"start\": <time>\n"
                                            "}\n")
                                 .arg(hostObjects.join(",\n"));
    // Built in the order the program prints its families. Every family takes its values for the
    // first hosts of labels, in control-file order.
    QString prometheus;
    // Each label set is left open so the rtt lines can append a stat label. family closes it with
    // "} ".
    const QStringList labels{"{host=\"198.18.1.2\",note=\"up\"", "{host=\"198.18.3.2\",note=\"flaky, \\\"half\\\"\"",
                             "{host=\"198.18.2.2\",note=\"silent\"", "{host=\"198.18.4.2\",note=\"\"",
                             "{host=\"" + unknown + "\",note=\"gone\""};
    // Appends a family's HELP and TYPE lines, then one sample per value. Fewer values than labels
    // means only the first hosts appear.
    const auto family = [&](const QString &name, const QString &type, const QString &help, const QStringList &values) {
        prometheus += "# HELP " + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
        for (int index = 0; index < values.size(); ++index)
            prometheus += name + labels[index] + "} " + values[index] + '\n';
    };
    // The unresolved name still gets its up, sent and received samples.
    family("quorvel_up", "gauge", "1 when the host answered an echo of the sweep, else 0.", {"1", "1", "0", "0", "0"});
    family("quorvel_echo_sent_total", "counter", "Echoes the sweep sent to the host.", {"2", "2", "2", "2", "2"});
    family("quorvel_echo_received_total", "counter", "Echoes of the sweep the host answered.",
           {"2", "1", "0", "0", "0"});
    prometheus += "# HELP quorvel_rtt_seconds Round trip of the host's answered echoes: min, avg, max.\n"
                  "# TYPE quorvel_rtt_seconds gauge\n";
    // Only the two answered hosts get rtt samples, one per statistic, with their values masked.
    for (const QString &answered : labels.mid(0, 2))
        for (const char *stat : {"min", "avg", "max"})
            prometheus += "quorvel_rtt_seconds" + answered + ",stat=\"" + stat + "\"} <s>\n";
    // Only the two answered hosts have a ttl sample.
    family("quorvel_reply_ttl", "gauge", "Time to live of the host's latest answer.", {"63", "63"});
    prometheus += "# HELP quorvel_sweep_duration_seconds How long the sweep took.\n"
                  "# TYPE quorvel_sweep_duration_seconds gauge\n"
                  "quorvel_sweep_duration_seconds <s>\n";
    QTest::newRow("prometheus") << "prometheus" << prometheus;
}

// Every format of one sweep over the lab's hosts, exactly, round trips and
// times masked.
void TestQuorvelSweep::formats()
{
    // Status 1, because some lab hosts answered and others did not.
    QFETCH(QString, format);
    QFETCH(QString, out);

    Outcome outcome;
    if (const QString skip = RunOnLab(LabHosts, {"--format", format}, outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    // A set-up failure recorded inside RunOnLab is not a skip, so the function stops here.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.Err, QString());
    QCOMPARE(Masked(outcome.Out), out);
    QCOMPARE(outcome.Status, 1);
}

// The JSON read back: round trips in order and within the timeout, the
// start within the run.
void TestQuorvelSweep::jsonReadBack()
{
    Outcome outcome;
    // Taken before RunOnLab, so the window also covers restarting the alternation and entering the
    // namespace.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    if (const QString skip = RunOnLab(LabHosts, {"--format", "json"}, outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(outcome.Out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QDateTime start = QDateTime::fromString(document["start"].toString(), Qt::ISODateWithMs);
    // One millisecond before the first reading is allowed, and the start may not be later than the
    // second reading.
    QVERIFY2(start >= before.addMSecs(-1) && start <= after, qPrintable(document["start"].toString()));
    // Parsed as UTC, which holds when the string carries a UTC offset.
    QVERIFY(start.timeSpec() == Qt::UTC);
    const double duration = document["duration_seconds"].toDouble();
    // The duration must be positive and no longer than the whole window the test measured.
    QVERIFY(duration > 0 && duration <= before.msecsTo(after) / 1000.0);
    const QJsonArray hosts = document["hosts"].toArray();
    // One entry per control-file host, in the same order, as the loop's name check assumes.
    QCOMPARE(hosts.size(), LabHosts.size());
    for (int index = 0; index < hosts.size(); ++index) {
        const QJsonObject host = hosts[index].toObject();
        QCOMPARE(host["host"].toString(), LabHosts[index][0]);
        // A host with no answer must have all three round trips null, and nothing more is checked
        // for it.
        if (host["received"].toInt() == 0) {
            QVERIFY(host["rtt_min_ms"].isNull() && host["rtt_avg_ms"].isNull() && host["rtt_max_ms"].isNull());
            continue;
        }
        const double min = host["rtt_min_ms"].toDouble();
        const double avg = host["rtt_avg_ms"].toDouble();
        const double max = host["rtt_max_ms"].toDouble();
        // The round trips must be ordered, min at most avg at most max, and all below the 500 ms
        // timeout.
        QVERIFY2(0 <= min && min <= avg && avg <= max && max < QuickSettings().pingTimeOut,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(min).arg(avg).arg(max)));
    }
}

// The CSV as Python's csv module reads it: the same cells as the hosts'
// figures, quotes and commas of the notes undone.
void TestQuorvelSweep::csvReadBack()
{
    const QString python = QStandardPaths::findExecutable("python3");
    // A missing python3 fails the test rather than skipping it.
    QVERIFY2(!python.isEmpty(), "python3 is missing (scripts/install-deps installs it)");
    Outcome outcome;
    if (const QString skip = RunOnLab(LabHosts, {"--format", "csv"}, outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;

    QProcess reader;
    // strict=True makes csv.reader raise on malformed quoting. Each row becomes a JSON array of
    // strings.
    QVERIFY(FedTo(reader, python,
                  {"-c", "import csv, json, sys; json.dump(list(csv.reader(sys.stdin, strict=True)), sys.stdout)"},
                  outcome.Out));
    // Empty stderr means Python raised no error while reading.
    QCOMPARE(reader.readAllStandardError(), QByteArray());
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();

    // One header row plus one row per host, each with 11 cells.
    QCOMPARE(rows.size(), LabHosts.size() + 1);
    QCOMPARE(rows[0].toArray().size(), 11);
    for (int index = 0; index < LabHosts.size(); ++index) {
        const QJsonArray row = rows[index + 1].toArray();
        QCOMPARE(row.size(), 11);
        QCOMPARE(row[0].toString(), LabHosts[index][0]);
        QCOMPARE(row[1].toString(), LabHosts[index][1]);
        // Column 4 is the received count, so a host counts as answered when it is above 0.
        const bool answered = row[4].toString().toInt() > 0;
        for (int column = 6; column <= 8; ++column) {
            bool number = false;
            const double figure = row[column].toString().toDouble(&number);
            QCOMPARE(number, answered);
            QVERIFY(!answered || (figure >= 0 && figure < QuickSettings().pingTimeOut));
        }
    }
}

// The exposition as Prometheus' own checker reads it.
void TestQuorvelSweep::exposition()
{
    const QString promtool = QStandardPaths::findExecutable("promtool");
    // Like python3, a missing promtool fails the test rather than skipping it.
    QVERIFY2(!promtool.isEmpty(), "promtool is missing (scripts/install-deps installs package prometheus)");
    Outcome outcome;
    if (const QString skip = RunOnLab(LabHosts, {"--format", "prometheus"}, outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;

    QProcess check;
    // promtool reads the exposition on stdin. check metrics prints any problem it finds.
    QVERIFY(FedTo(check, promtool, {"check", "metrics"}, outcome.Out));
    // Both streams are joined, so a warning on either one fails the comparison.
    QCOMPARE(QString::fromUtf8(check.readAllStandardError() + check.readAllStandardOutput()), QString());
    QCOMPARE(check.exitCode(), 0);
}

// Each row sweeps one host. The summary is the plugin line after masking, and its round-trip
// figures are <ms>.
void TestQuorvelSweep::check_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("critical");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("summary");

    const QString flaky = NetnsLab::AlternatingHost;
    // arg fills every %1 with the host and leaves %2 to %5 for each row: the rta warning and
    // critical values, with three decimals, then the loss warning and critical values.
    const QString flakySummary = QStringLiteral("1 of 1 hosts up, worst loss 50% (%1), worst RTA <ms> ms (%1)|"
                                                "'%1 rta'=<ms>ms;%2;%3;0 '%1 pl'=50%;%4;%5;0;100")
                                     .arg(flaky);
    // A 50% loss is under a 51% warning, so the result is OK, status 0.
    QTest::newRow("loss under the warning")
        << flaky << "1000,51%"
        << "2000,100%" << 0 << "PING OK - " + flakySummary.arg("1000.000", "2000.000", "51", "100");
    // A loss exactly at the warning gives WARNING, status 1.
    QTest::newRow("loss at the warning") << flaky << "1000,50%"
                                         << "2000,100%" << 1
                                         << "PING WARNING - " + flakySummary.arg("1000.000", "2000.000", "50", "100");
    // A loss exactly at the critical gives CRITICAL, status 2.
    QTest::newRow("loss at the critical")
        << flaky << "1000,40%"
        << "2000,50%" << 2 << "PING CRITICAL - " + flakySummary.arg("1000.000", "2000.000", "40", "50");
    const QString up = NetnsLab::AnsweringHost;
    // The loss thresholds are always 100 and 100 here, so only the rta thresholds are left to
    // fill.
    const QString upSummary = QStringLiteral("1 of 1 hosts up, worst loss 0% (%1), worst RTA <ms> ms (%1)|"
                                             "'%1 rta'=<ms>ms;%2;%3;0 '%1 pl'=0%;100;100;0;100")
                                  .arg(up);
    // Any round trip reaches 0 ms.
    QTest::newRow("average at the warning")
        << up << "0,100%"
        << "2000,100%" << 1 << "PING WARNING - " + upSummary.arg("0.000", "2000.000");
    // Both rta thresholds are 0, and any round trip reaches 0, so the result is CRITICAL.
    QTest::newRow("average at the critical") << up << "0,100%"
                                             << "0,100%" << 2 << "PING CRITICAL - " + upSummary.arg("0.000", "0.000");
    // With no answer, rta is U and the loss is 100%. A loss at the 100% critical gives CRITICAL,
    // whether the host is silent, unreachable or unresolved.
    const QString none = QStringLiteral("0 of 1 hosts up, worst loss 100% (%1)|'%1 rta'=U;1000.000;2000.000;0 "
                                        "'%1 pl'=100%;100;100;0;100");
    QTest::newRow("silent") << QString(NetnsLab::MutedHost) << "1000,100%"
                            << "2000,100%" << 2 << "PING CRITICAL - " + none.arg(NetnsLab::MutedHost);
    QTest::newRow("unreachable") << QString(NetnsLab::UnreachableHost) << "1000,100%"
                                 << "2000,100%" << 2 << "PING CRITICAL - " + none.arg(NetnsLab::UnreachableHost);
    QTest::newRow("unknown name") << Unresolvable << "1000,100%"
                                  << "2000,100%" << 2 << "PING CRITICAL - " + none.arg(Unresolvable);
}

// The plugin's line and status at each edge of check_ping's thresholds:
// a host reaches a state at its figure, not only above it.
void TestQuorvelSweep::check()
{
    // The note is fixed, because the summary does not include it.
    QFETCH(QString, host);
    QFETCH(QString, warning);
    QFETCH(QString, critical);
    QFETCH(int, status);
    QFETCH(QString, summary);

    Outcome outcome;
    const QStringList arguments{"--check", "-w", warning, "-c", critical};
    if (const QString skip = RunOnLab({{host, "note"}}, arguments, outcome); !skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(outcome.Err, QString());
    // One line ending in a newline. Masking replaces the figure after "worst RTA" and each "=…ms"
    // figure.
    QCOMPARE(Masked(outcome.Out), summary + '\n');
    QCOMPARE(outcome.Status, status);
}

// The exposition beside the format asked for, as cron runs it.
void TestQuorvelSweep::textfileOfOneSweep_data()
{
    // The textfile path is relative to the working directory. written tells whether the exposition
    // is expected to appear.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("textfile");
    QTest::addColumn<bool>("written");

    QTest::newRow("beside the table") << QStringList{} << "quorvel.prom" << true;
    QTest::newRow("beside the plugin's line")
        << QStringList{"--check", "-w", "100,20%", "-c", "500,60%"} << "quorvel.prom" << true;
    // The parent directory does not exist, so no file can be created there.
    QTest::newRow("directory missing") << QStringList{} << "missing/quorvel.prom" << false;
}

// The program runs once without --textfile and once with it, and the two results must agree.
void TestQuorvelSweep::textfileOfOneSweep()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, textfile);
    QFETCH(bool, written);

    if (!EchoUnavailable.isEmpty())
        QSKIP(qPrintable(EchoUnavailable));
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    QFile file(directory.filePath(ControlFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(Written(QuickSettings(), {{"127.0.0.1", JapaneseNote}})) > 0);
    file.close();
    const QStringList command{QStringLiteral(QUORVEL_SWEEP_PROGRAM)};
    // The reference run. Its output and status are what the run with the textfile must match.
    const Outcome alone = RunSweep(command + arguments, directory.path(), Runtime.path());

    const Outcome outcome =
        RunSweep(command + arguments + QStringList{"--textfile", textfile}, directory.path(), Runtime.path());

    // The result is the same with the textfile or without it, written or
    // not, round trips aside.
    const auto withoutRoundTrips = [](const QString &out) { return out.left(out.indexOf(" worst RTA")); };
    // For table output, indexOf finds no " worst RTA" and returns -1, and left(-1) keeps the whole
    // string. Only the check's line is cut before its round trips.
    QCOMPARE(outcome.Status, alone.Status);
    QCOMPARE(withoutRoundTrips(outcome.Out), withoutRoundTrips(alone.Out));
    QFile exposition(directory.filePath(textfile));
    // The status and the output were already compared above, so a textfile that cannot be written
    // changes neither.
    if (written) {
        QCOMPARE(outcome.Err, QString());
        QVERIFY(exposition.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(exposition.readAll());
        // The Japanese note, read from code page 932, appears as UTF-8 in the up sample of the
        // answering host.
        QVERIFY2(text.contains("\nquorvel_up{host=\"127.0.0.1\",note=\"" + JapaneseNote + "\"} 1\n"), qPrintable(text));
    } else {
        // The error names the textfile and takes exactly one line of stderr, and no file was
        // created.
        QVERIFY2(outcome.Err.contains(textfile), qPrintable(outcome.Err));
        QCOMPARE(outcome.Err.count('\n'), 1);
        QVERIFY(!exposition.exists());
    }
}

// The test needs no GUI. The program under test runs as a separate process with its own platform.
QTEST_GUILESS_MAIN(TestQuorvelSweep)
#include "tst_quorvelsweep.moc"
