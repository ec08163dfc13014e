// The raw-socket broker's contract, seen in split_process: a process split
// as the programs split first thing in main, run in a network namespace
// that refuses datagram ICMP sockets. After the split, the process keeps
// what its user's rules allow and the broker CAP_NET_RAW alone; the broker
// holds no descriptor of its parent's, shrugs off terminal signals and ends
// with its parent; it hands out raw ICMP sockets to many threads at once; a
// broker killed makes a clear Japanese error, at once and again on later
// sweeps; and a stop of the sweep never waits for a broker that does not
// answer.
#include "tests/support/Nobody.h"
#include "tests/support/ProcessStatus.h"
#include "tests/support/ProgramProcess.h"
#include "tests/support/RawOnlyNetwork.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <linux/capability.h>
#include <optional>
#include <unistd.h>

namespace {

// Far more than any scenario takes, sanitized.
constexpr int RunTimeoutMs = 120000;

constexpr quint64 Bit(int capability) { return 1ull << capability; }
constexpr quint64 NetRaw = Bit(CAP_NET_RAW);
// What root keeps, so that it still reads and saves the control file.
constexpr quint64 RootKeeps = Bit(CAP_DAC_OVERRIDE) | Bit(CAP_CHOWN) | Bit(CAP_FOWNER);

const QString BrokerGoneMessage =
    QStringLiteral("ICMP の raw ソケットを渡すプロセスが終了しています。プログラムを起動し直して下さい。");
const QString BrokerSilentMessage =
    QStringLiteral("ICMP の raw ソケットを渡すプロセスが応答しません。止められていないか確かめて下さい。");

// How split_process is started.
enum class Start { Root, RootWithoutNetRaw, NobodyWithFileCapability };

// Capability sets and flags of one process, as /proc shows them.
struct Held {
    QString Effective;
    QString Permitted;
    QString Inheritable;
    QString Ambient;
    QString Bounding;
    QString NoNewPrivileges;
};

QString Hex(quint64 bits) { return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0')); }

Held HeldBy(pid_t pid)
{
    return {StatusField(pid, "CapEff"), StatusField(pid, "CapPrm"), StatusField(pid, "CapInh"),
            StatusField(pid, "CapAmb"), StatusField(pid, "CapBnd"), StatusField(pid, "NoNewPrivs")};
}

Held Expected(quint64 effectiveAndPermitted, quint64 bounding)
{
    return {Hex(effectiveAndPermitted), Hex(effectiveAndPermitted), Hex(0), Hex(0), Hex(bounding), "1"};
}

QString Shown(const Held &held)
{
    return QStringLiteral("CapEff %1 CapPrm %2 CapInh %3 CapAmb %4 CapBnd %5 NoNewPrivs %6")
        .arg(held.Effective, held.Permitted, held.Inheritable, held.Ambient, held.Bounding, held.NoNewPrivileges);
}

QList<int> Signals(const std::optional<quint64> &bits)
{
    QList<int> numbers;
    for (int signal = 1; bits && signal <= 64; ++signal)
        if (*bits & (1ull << (signal - 1)))
            numbers << signal;
    return numbers;
}

} // namespace

Q_DECLARE_METATYPE(Start)

class TestRawSocketBroker : public QObject {
    Q_OBJECT

    NobodysDirectory Copies{NobodysDirectory::Access::Read};
    QTemporaryDir Scratch;
    // Why split_process cannot run with a file capability here, or empty text.
    QString NoFileCapability;
    // The bounding set of a process root starts, as this one runs.
    quint64 Bounding = 0;

    QStringList Command(Start start, const QString &scenario) const
    {
        switch (start) {
        case Start::Root:
            return InRawOnlyNetwork({SPLIT_PROCESS, scenario});
        case Start::RootWithoutNetRaw:
            return InRawOnlyNetwork(
                {"setpriv", "--inh-caps=-net_raw", "--bounding-set=-net_raw", "--", SPLIT_PROCESS, scenario});
        case Start::NobodyWithFileCapability:
            return InRawOnlyNetwork(AsNobody({Copies.FilePath("split_process"), scenario}));
        }
        return {};
    }

    // Starts split_process waiting, its processes to be looked at.
    bool StartWaiting(ProgramProcess &process, Start start)
    {
        const QString failure =
            process.Start(Command(start, "wait"), Scratch.path(), ProgramEnvironment(Scratch.path()));
        if (!QTest::qVerify(failure.isEmpty(), "started", qPrintable(failure), __FILE__, __LINE__))
            return false;
        const bool ready =
            QTest::qWaitFor([&] { return process.Out() == "ready 1\n" || process.WaitForEnd(0); }, RunTimeoutMs);
        return QTest::qVerify(ready && process.Out() == "ready 1\n", "ready", qPrintable(process.Account()), __FILE__,
                              __LINE__);
    }

private slots:
    void initTestCase()
    {
        if (const QString why = WhyNoRawOnlyNetwork(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(Copies.IsValid());
        QVERIFY(Scratch.isValid());
        const std::optional<quint64> bounding = StatusBits(getpid(), "CapBnd");
        QVERIFY(bounding);
        Bounding = *bounding;
        NoFileCapability = WhyNotAsNobody();
        if (NoFileCapability.isEmpty()) {
            bool skip = false;
            NoFileCapability =
                CopyWithCapabilities(SPLIT_PROCESS, Copies.FilePath("split_process"), "cap_net_raw+ep", skip);
            QVERIFY2(skip || NoFileCapability.isEmpty(), qPrintable(NoFileCapability));
        }
    }

    void processesApart_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<bool>("brokerStarts");

        QTest::newRow("root") << Start::Root << true;
        QTest::newRow("root without CAP_NET_RAW") << Start::RootWithoutNetRaw << false;
        QTest::newRow("nobody with cap_net_raw+ep") << Start::NobodyWithFileCapability << true;
    }

    void processesApart()
    {
        QFETCH(Start, start);
        QFETCH(bool, brokerStarts);
        if (start == Start::NobodyWithFileCapability && !NoFileCapability.isEmpty())
            QSKIP(qPrintable(NoFileCapability));

        ProgramProcess process;
        if (!StartWaiting(process, start))
            return;
        const QList<pid_t> children = ChildProcesses(process.Id());
        QCOMPARE(children.size(), brokerStarts ? 1 : 0);

        const bool root = start != Start::NobodyWithFileCapability;
        // Root drops what it does not keep from the bounding set; nobody
        // cannot, and needs not: an exec gives it nothing it lacks.
        const quint64 mainKeeps = root ? RootKeeps & Bounding : 0;
        QCOMPARE(Shown(HeldBy(process.Id())), Shown(Expected(mainKeeps, root ? mainKeeps : Bounding)));
        if (brokerStarts)
            QCOMPARE(Shown(HeldBy(children.front())), Shown(Expected(NetRaw, root ? NetRaw : Bounding)));
    }

    void brokerProcess()
    {
        ProgramProcess process;
        if (!StartWaiting(process, Start::Root))
            return;
        const QList<pid_t> children = ChildProcesses(process.Id());
        QCOMPARE(children.size(), 1);
        const pid_t broker = children.front();

        const QStringList descriptors = OpenDescriptors(broker);
        QCOMPARE(descriptors.mid(0, 3), QStringList({"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
        QCOMPARE(descriptors.size(), 4);
        QVERIFY2(QRegularExpression("^3 socket:\\[\\d+\\]$").match(descriptors.last()).hasMatch(),
                 qPrintable(descriptors.last()));

        // Others the process was started ignoring stay so.
        const QList<int> ignored = Signals(StatusBits(broker, "SigIgn"));
        for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM})
            QVERIFY2(ignored.contains(signal), qPrintable(QString::number(signal)));
        QCOMPARE(Signals(StatusBits(broker, "SigBlk")), QList<int>());

        // Ctrl+C ends the main process; the broker goes with it.
        QVERIFY(process.Send(SIGINT));
        QVERIFY2(process.WaitForEnd(RunTimeoutMs), qPrintable(process.Account()));
        QCOMPARE(process.Ending(), QStringLiteral("ended by signal %1").arg(SIGINT));
        QTRY_VERIFY_WITH_TIMEOUT(StatusField(broker, "State").isEmpty() || StatusField(broker, "State").startsWith('Z'),
                                 RunTimeoutMs);
    }

    void contract_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("seen");

        QTest::newRow("raw sockets for many threads at once")
            << "sockets"
            << QStringList{"echo-socket raw-icmp-cloexec", "own-raw-socket EPERM", "concurrent-failures 0"};
        QTest::newRow("broker killed") << "killed"
                                       << QStringList{"first-component built", "gone 1", "request ECHILD",
                                                      "echo-socket ECHILD", "second-component " + BrokerGoneMessage};
        QTest::newRow("broker stopped and silent")
            << "silent" << QStringList{"silent-component " + BrokerSilentMessage, "after-continue raw-icmp-cloexec"};
        QTest::newRow("broker stopped") << "stopped"
                                        << QStringList{"waiting-in-poll 1", "stopped-request ECANCELED",
                                                       "after-continue raw-icmp-cloexec"};
    }

    void contract()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, seen);

        ProgramProcess process;
        const QString failure =
            process.Start(Command(Start::Root, scenario), Scratch.path(), ProgramEnvironment(Scratch.path()));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(process.WaitForEnd(RunTimeoutMs), qPrintable(process.Account()));
        QCOMPARE(QString::fromUtf8(process.Out()).split('\n', Qt::SkipEmptyParts), seen);
        QVERIFY2(process.Status() == 0, qPrintable(process.Account()));
    }
};

QTEST_GUILESS_MAIN(TestRawSocketBroker)
#include "tst_rawsocketbroker.moc"
