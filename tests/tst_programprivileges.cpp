// quorvel and quorvel-sweep given cap_net_raw+ep, as setcap grants it, and
// run by nobody in a network namespace that refuses datagram ICMP sockets,
// so that every echo needs a raw socket. Only the broker each program forks
// holds CAP_NET_RAW, and nothing else; the process that runs Qt holds no
// capability at all, so a style plugin that the environment has the window
// load cannot open a raw socket, while both sweep through the broker's.
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "tests/support/ControlFileText.h"
#include "tests/support/LoopbackHosts.h"
#include "tests/support/Nobody.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/RawOnlyNetwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <linux/capability.h>
#include <optional>
#include <unistd.h>

namespace {

// Far more than a program takes to start and sweep loopback, sanitized.
constexpr int RunTimeoutMs = 120000;
// Hosts enough, each with a long note, that quorvel-sweep's table is more
// than the one page its held output takes: it waits there, its sweep done,
// until the test has looked at it.
constexpr int Hosts = 64;
const QString LongNote = QString(100, 'n');
// The window's workers pause this long after their one echo, each holding
// its socket, so that the window stays mid-sweep while the test looks.
// Closing ends the pause.
constexpr int PinnedPauseMs = 600000;

constexpr quint64 NetRaw = 1ull << CAP_NET_RAW;

const QString ProbeKey = QStringLiteral("quorvelprobe");

enum class Program { Sweep, Window };
enum class Check { Answered, MainHoldsNothing, BrokerHoldsNetRawOnly, PluginRefused };

// The program mid-run, its sweep done, as the test saw it.
struct Observed {
    std::optional<quint64> MainEffective;
    std::optional<quint64> MainPermitted;
    std::optional<quint64> MainInheritable;
    QList<pid_t> Children;
    std::optional<quint64> BrokerEffective;
    std::optional<quint64> BrokerPermitted;
    std::optional<quint64> BrokerInheritable;
    // Each host row's cells, success to note, sorted.
    QList<QStringList> Rows;
    // What came of the plugin's raw socket, and its process's CapEff.
    QString PluginSocket;
    std::optional<quint64> PluginEffective;
};

QList<QStringList> AnsweredRows()
{
    QList<QStringList> rows;
    for (int slot = 0; slot < Hosts; ++slot) {
        const QString host = QString::fromStdString(LoopbackHost(slot));
        rows << QStringList{"1", "1", host, host, LongNote};
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QByteArray ControlFileFor(Program program)
{
    TControlFileContent content;
    content.Settings.pingCount = 1;
    content.Settings.pingTimeOut = 10000;
    content.Settings.pingWait = program == Program::Window ? PinnedPauseMs : 0;
    content.Settings.Exec = program == Program::Window;
    for (int slot = 0; slot < Hosts; ++slot)
        content.Hosts.push_back({LoopbackHost(slot), LongNote.toStdString()});
    return WrittenText(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The host rows of quorvel-sweep's table, or of the plugin's record.
QList<QStringList> HostRows(const QByteArray &text, const QString &prefix)
{
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList cells = line.mid(prefix.size()).split('\t').mid(0, FillerColumn);
        if (cells.value(HostColumn).isEmpty())
            continue;
        rows << cells;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString RecordValue(const QByteArray &record, const QString &name)
{
    for (const QString &line : QString::fromUtf8(record).split('\n'))
        if (line.startsWith(name + ' '))
            return line.mid(name.size() + 1);
    return {};
}

void ObserveProcesses(pid_t main, Observed &observed)
{
    observed.MainEffective = StatusBits(main, "CapEff");
    observed.MainPermitted = StatusBits(main, "CapPrm");
    observed.MainInheritable = StatusBits(main, "CapInh");
    observed.Children = ChildProcesses(main);
    if (observed.Children.size() != 1)
        return;
    const pid_t broker = observed.Children.front();
    observed.BrokerEffective = StatusBits(broker, "CapEff");
    observed.BrokerPermitted = StatusBits(broker, "CapPrm");
    observed.BrokerInheritable = StatusBits(broker, "CapInh");
}

QString Bits(const std::optional<quint64> &bits) { return bits ? QString::number(*bits, 16) : QStringLiteral("none"); }

} // namespace

class TestProgramPrivileges : public QObject {
    Q_OBJECT

    NobodysDirectory Programs{NobodysDirectory::Access::Read};
    QTemporaryDir Runtime;

    QString Copy(Program program) const
    {
        return Programs.FilePath(program == Program::Window ? "quorvel" : "quorvel-sweep");
    }

    QProcessEnvironment Environment(Program program, const QString &record) const
    {
        QProcessEnvironment environment = ProgramEnvironment(Runtime.path());
        if (program == Program::Window) {
            environment.insert("QT_PLUGIN_PATH", Programs.FilePath("plugins"));
            environment.insert("QT_STYLE_OVERRIDE", ProbeKey);
            environment.insert("QUORVEL_STYLE_PROBE", record);
        }
        return environment;
    }

    // quorvel-sweep waits at its first page of output, its sweep done.
    QString ObserveSweep(ProgramProcess &process, Observed &observed)
    {
        if (!process.WaitForOutput(RunTimeoutMs))
            return "no output came: " + process.Account();
        ObserveProcesses(process.Id(), observed);
        bool ended = false;
        const QByteArray table = process.ReadOutputToEnd(RunTimeoutMs, ended);
        if (!ended || !process.WaitForEnd(RunTimeoutMs))
            return "the output never ended: " + process.Account();
        if (process.Status() != 0)
            return "the sweep failed: " + process.Account();
        // The rows after the header.
        observed.Rows = HostRows(table.mid(table.indexOf('\n') + 1), QString());
        return {};
    }

    // The window pauses after its start-up sweep, every host shown.
    QString ObserveWindow(ProgramProcess &process, const QString &record, Observed &observed)
    {
        const QList<QStringList> answered = AnsweredRows();
        QByteArray recorded;
        // Until every host shows answered, or the window has ended.
        [[maybe_unused]] const bool settled = QTest::qWaitFor(
            [&] {
                recorded = ReadFile(record);
                return HostRows(recorded, "row\t") == answered || process.WaitForEnd(0);
            },
            RunTimeoutMs);
        const bool shown = HostRows(recorded, "row\t") == answered && !process.WaitForEnd(0);
        ObserveProcesses(process.Id(), observed);
        observed.Rows = HostRows(recorded, "row\t");
        observed.PluginSocket = RecordValue(recorded, "socket");
        bool isHex = false;
        const quint64 effective = RecordValue(recorded, "CapEff").toULongLong(&isHex, 16);
        if (isHex)
            observed.PluginEffective = effective;
        if (!shown)
            return "the running window never showed every host answered; the plugin recorded:\n" +
                   QString::fromUtf8(recorded) + process.Account();
        if (!process.Send(SIGTERM) || !process.WaitForEnd(RunTimeoutMs) || process.Status() != 0)
            return "the window did not close at SIGTERM as it should: " + process.Account();
        return {};
    }

private slots:
    void initTestCase()
    {
        for (const QString &unavailable : {WhyNoRawOnlyNetwork(), WhyNotAsNobody()})
            if (!unavailable.isEmpty())
                QSKIP(qPrintable(unavailable));
        QVERIFY(Programs.IsValid());
        QVERIFY(Runtime.isValid());
        QVERIFY(chown(QFile::encodeName(Runtime.path()).constData(), NobodyId, NobodyId) == 0);
        for (const Program program : {Program::Sweep, Program::Window}) {
            bool skip = false;
            const QString failure =
                CopyWithCapabilities(program == Program::Window ? QUORVEL_PROGRAM : QUORVEL_SWEEP_PROGRAM,
                                     Copy(program), "cap_net_raw+ep", skip);
            if (skip)
                QSKIP(qPrintable(failure));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        const QString styles = Programs.FilePath("plugins/styles");
        QVERIFY(QDir().mkpath(styles));
        const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(Programs.FilePath("plugins"), readable));
        QVERIFY(QFile::setPermissions(styles, readable));
        const QString plugin = styles + '/' + QFileInfo(STYLE_PROBE_PLUGIN).fileName();
        QVERIFY(QFile::copy(STYLE_PROBE_PLUGIN, plugin));
        QVERIFY(QFile::setPermissions(plugin, readable));
    }

    void splitProgram_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<Check>("check");

        QTest::newRow("quorvel-sweep: hosts answered") << Program::Sweep << Check::Answered;
        QTest::newRow("quorvel-sweep: main process holds nothing") << Program::Sweep << Check::MainHoldsNothing;
        QTest::newRow("quorvel-sweep: broker holds CAP_NET_RAW only") << Program::Sweep << Check::BrokerHoldsNetRawOnly;
        QTest::newRow("quorvel: hosts answered") << Program::Window << Check::Answered;
        QTest::newRow("quorvel: main process holds nothing") << Program::Window << Check::MainHoldsNothing;
        QTest::newRow("quorvel: broker holds CAP_NET_RAW only") << Program::Window << Check::BrokerHoldsNetRawOnly;
        QTest::newRow("quorvel: plugin refused a raw socket") << Program::Window << Check::PluginRefused;
    }

    void splitProgram()
    {
        QFETCH(Program, program);
        QFETCH(Check, check);

        NobodysDirectory work;
        QVERIFY(work.IsValid());
        QFile controlFile(work.FilePath(ControlFile));
        QVERIFY(controlFile.open(QIODevice::WriteOnly));
        QVERIFY(controlFile.write(ControlFileFor(program)) > 0);
        controlFile.close();
        // Nobody's own file, which the window saves as it closes.
        QVERIFY(chown(QFile::encodeName(controlFile.fileName()).constData(), NobodyId, NobodyId) == 0);
        const QString record = work.FilePath("probe-record");

        ProgramProcess process;
        if (program == Program::Sweep)
            process.HoldOutput();
        const QString failure =
            process.Start(InRawOnlyNetwork(AsNobody({Copy(program)})), work.Path(), Environment(program, record));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        Observed observed;
        const QString unseen =
            program == Program::Sweep ? ObserveSweep(process, observed) : ObserveWindow(process, record, observed);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen));

        switch (check) {
        case Check::Answered:
            QCOMPARE(observed.Rows, AnsweredRows());
            // So the raw sockets came from elsewhere: the broker.
            QVERIFY2(observed.MainPermitted && !(*observed.MainPermitted & NetRaw),
                     qPrintable(Bits(observed.MainPermitted)));
            break;
        case Check::MainHoldsNothing:
            QCOMPARE(Bits(observed.MainEffective), QStringLiteral("0"));
            QCOMPARE(Bits(observed.MainPermitted), QStringLiteral("0"));
            QCOMPARE(Bits(observed.MainInheritable), QStringLiteral("0"));
            break;
        case Check::BrokerHoldsNetRawOnly:
            QCOMPARE(observed.Children.size(), 1);
            QCOMPARE(Bits(observed.BrokerEffective), Bits(NetRaw));
            QCOMPARE(Bits(observed.BrokerPermitted), Bits(NetRaw));
            QCOMPARE(Bits(observed.BrokerInheritable), QStringLiteral("0"));
            break;
        case Check::PluginRefused:
            QCOMPARE(observed.PluginSocket, QStringLiteral("EPERM"));
            QCOMPARE(Bits(observed.PluginEffective), QStringLiteral("0"));
            break;
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramPrivileges)
#include "tst_programprivileges.moc"
