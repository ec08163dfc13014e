// What a watch builds on: the exposition file replaced whole and served by
// Debian's node exporter, and a namespace host that an nft rule silences and
// lets answer again.
#include "app/sweep/TextfileWrite.h"
#include "echo/PqICMP.h"
#include "tests/support/CapabilityDropped.h"
#include "tests/support/NetnsLab.h"
#include "tests/support/NftRule.h"
#include "tests/support/NodeExporter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Bound, in milliseconds, on starting the node exporter and on each fetch of its metrics.
constexpr int DeadlineMs = 30000;

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one compare
// alike.
QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is set by chmod after the write, so the umask plays no part and an existing file gets
// the new mode too; false at the first step that fails.
bool Put(const QString &path, const QByteArray &text, mode_t mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Every entry under a directory, with its bytes when it is a file.
QStringList Tree(const QString &directory)
{
    // Paths are relative and the list is sorted, so two snapshots of the same tree compare equal
    // whatever the temporary directory's name or the iteration order.
    QStringList tree;
    QDirIterator entries(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        tree << QDir(directory).relativeFilePath(path) + QLatin1Char(' ') + QString::fromUtf8(Contents(path));
    }
    tree.sort();
    return tree;
}

struct stat StatusOf(const QString &path)
{
    // Zero-initialised and the stat result is unchecked, so a path that does not exist yields
    // inode 0 and mode 0.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Whether one echo to the address is answered, asked from the client.
bool Answered(const NetnsLab &lab, const QString &address, QString &failure)
{
    // Only a reported status of 0 counts as answered; -1 stays when no reply callback ran.
    int32_t status = -1;
    QString error;
    // The echo runs inside the client's namespace; an EICMPError is caught there and kept as text
    // rather than escaping the callable.
    failure = lab.RunInClient([&] {
        try {
            TPqICMP icmp(nullptr);
            icmp.Address = address.toStdString();
            icmp.NumberOfPings = 1;
            icmp.Delay = 0;
            icmp.Timeout = 1000;
            icmp.OnReply = [&](QObject *, int32_t replyStatus, const std::string &, int32_t, uint8_t) {
                status = replyStatus;
            };
            icmp.Ping();
        } catch (const EICMPError &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    // A failure to run in the client is reported before any echo error.
    if (failure.isEmpty())
        failure = error;
    return status == 0;
}

// Labels hold an escaped quote, an escaped backslash, an escaped newline and non-ASCII text, so
// textfileServed checks that the exporter serves each line back exactly as written.
const QByteArray Exposition = "# HELP quorvel_up Whether every echo of the last sweep was answered.\n"
                              "# TYPE quorvel_up gauge\n"
                              "quorvel_up{host=\"198.18.1.2\",note=\"router \\\"A\\\" \\\\ 本社\"} 1\n"
                              "quorvel_up{host=\"198.18.2.2\",note=\"line\\nbreak\"} 0\n";

} // namespace

class TestWatchParts : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    NodeExporter Exporter;
    // The exporter is started by the first row of textfileServed and reused by the later rows.
    bool ExporterStarted = false;

private slots:
    void textfileReplaced_data();
    void textfileReplaced();
    void textfileRefused_data();
    void textfileRefused();
    void textfileServed_data();
    void textfileServed();
    void hostSilenced_data();
    void hostSilenced();
};

void TestWatchParts::textfileReplaced_data()
{
    QTest::addColumn<int>("oldMode");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("expectedMode");

    // oldMode -1 means no file exists beforehand; a new file is 0644 even under umask 077, which
    // would otherwise leave 0600.
    QTest::newRow("new file whatever the umask") << -1 << 077 << 0644;
    QTest::newRow("new file under an open umask") << -1 << 0 << 0644;
    // An existing file keeps its own mode: 0664 survives umask 077, and 0600 stays private under
    // 022.
    QTest::newRow("old file kept private") << 0600 << 022 << 0600;
    QTest::newRow("old file shared with the group") << 0664 << 077 << 0664;
}

void TestWatchParts::textfileReplaced()
{
    QFETCH(int, oldMode);
    QFETCH(int, mask);
    QFETCH(int, expectedMode);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quorvel.prom"));
    const QByteArray old = "quorvel_up{host=\"old\"} 1\n";
    // Declared outside the branch so the reader stays open until after the write.
    QFile reader(path);
    if (oldMode >= 0) {
        QVERIFY(Put(path, old, static_cast<mode_t>(oldMode)));
        // A reader that opened the old file before the write.
        QVERIFY(reader.open(QIODevice::ReadOnly));
    }
    // With no old file this is 0 and is never compared.
    const ino_t oldInode = StatusOf(path).st_ino;

    // The umask is changed only around the write and restored at once, so later rows and tests are
    // unaffected.
    const mode_t before = ::umask(static_cast<mode_t>(mask));
    const std::string failure = WriteTextfile(path.toStdString(), Exposition.toStdString());
    ::umask(before);

    QVERIFY2(failure.empty(), failure.c_str());
    QCOMPARE(Contents(path), Exposition);
    // 07777 keeps the permission and special bits and drops the file-type bits.
    QCOMPARE(static_cast<int>(StatusOf(path).st_mode & 07777), expectedMode);
    // A single entry means no temporary file is left beside the result.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"quorvel.prom"});
    if (oldMode >= 0) {
        // Put in place by rename: the old file was never written into.
        QVERIFY(StatusOf(path).st_ino != oldInode);
        // The open reader still sees the old bytes, since the old inode was never written.
        QCOMPARE(reader.readAll(), old);
    }
}

void TestWatchParts::textfileRefused_data()
{
    QTest::addColumn<QString>("name");

    // Each row names a path the write must refuse; the read-only directory already holds a file
    // that must survive unchanged.
    QTest::newRow("directory missing") << "missing/quorvel.prom";
    QTest::newRow("directory is a file") << "file/quorvel.prom";
    QTest::newRow("name of a directory") << "directory";
    QTest::newRow("directory not writable") << "read-only/quorvel.prom";
}

void TestWatchParts::textfileRefused()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    QVERIFY(Put(dir.filePath(QStringLiteral("file")), "a file\n", 0644));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("directory")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("read-only")));
    QVERIFY(Put(dir.filePath(QStringLiteral("read-only/quorvel.prom")), "quorvel_up 1\n", 0644));
    // Made read-only after Put, which needs to write into it first.
    QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("read-only"))).constData(), 0555), 0);
    // The snapshot taken before is compared afterwards: a refused write must leave no partial or
    // temporary file and must change no existing content.
    const QStringList before = Tree(dir.path());

    // Declared outside the block so the capability is back before the checks run.
    std::string failure;
    {
        // Root writes wherever it likes; a collector's own user would not.
        CapabilityDropped user(CAP_DAC_OVERRIDE);
        failure = WriteTextfile(dir.filePath(name).toStdString(), Exposition.toStdString());
    }

    QVERIFY(!failure.empty());
    QCOMPARE(Tree(dir.path()), before);
}

void TestWatchParts::textfileServed_data()
{
    QTest::addColumn<QByteArray>("exposition");

    QTest::newRow("gauges with escaped labels") << Exposition;
    QTest::newRow("replaced by counters") << QByteArray("# HELP quorvel_echo_sent_total Echoes sent.\n"
                                                        "# TYPE quorvel_echo_sent_total counter\n"
                                                        "quorvel_echo_sent_total{host=\"198.18.1.2\",note=\"\"} 12\n"
                                                        "quorvel_echo_sent_total{host=\"サーバー\",note=\"本社\"} 4\n");
}

void TestWatchParts::textfileServed()
{
    QFETCH(QByteArray, exposition);

    if (NodeExporter::Program().isEmpty())
        QSKIP("prometheus-node-exporter is not installed");
    // One exporter for every row: each row's file replaces the one before.
    if (!ExporterStarted) {
        const QString started = Exporter.Start(Dir.path(), DeadlineMs);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        ExporterStarted = true;
    }
    // Written into the directory the exporter was started on, replacing the previous row's file.
    const std::string failure =
        WriteTextfile(Dir.filePath(QStringLiteral("quorvel.prom")).toStdString(), exposition.toStdString());
    QVERIFY2(failure.empty(), failure.c_str());

    QByteArray body;
    const QString fetched = Exporter.FetchMetrics(body, DeadlineMs);
    QVERIFY2(fetched.isEmpty(), qPrintable(fetched));
    // Whole lines are compared, so a metric matching only as part of a longer line does not pass.
    const QList<QByteArray> served = body.split('\n');
    // The exporter reports 0 here only when it read the textfile without error.
    QVERIFY2(served.contains("node_textfile_scrape_error 0"), body.constData());
    // Trimmed so the final newline adds no empty line to look for.
    for (const QByteArray &line : exposition.trimmed().split('\n'))
        QVERIFY2(served.contains(line), qPrintable("not served: " + line + "\nserved:\n" + body));
}

void TestWatchParts::hostSilenced_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("probed");
    QTest::addColumn<bool>("answeredWhileOn");

    // Both columns index the answering host's addresses: the rule drops address 0, and probing
    // address 1 shows the rule leaves the host's other address answering.
    QTest::newRow("the address dropped") << 0 << 0 << false;
    QTest::newRow("another address of the host") << 0 << 1 << true;
}

void TestWatchParts::hostSilenced()
{
    QFETCH(int, dropped);
    QFETCH(int, probed);
    QFETCH(bool, answeredWhileOn);

    NetnsLab lab;
    // When the lab cannot be built the row ends here with no check of its own.
    if (!lab.BuildForTest(2))
        return;
    QString failure = lab.SelectSocketKind(NetnsLab::SocketKind::Raw);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString probe = NetnsLab::HostAddress(NetnsLab::AnsweringHost, probed);
    // The rule is made now but turned on only between the first and second probe.
    NftRule rule(lab, NetnsLab::HostAddress(NetnsLab::AnsweringHost, dropped));

    QList<bool> answers;
    // Answered resets failure on every call, so each probe's failure is checked before the next
    // step.
    answers << Answered(lab, probe, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = rule.TurnOn();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    answers << Answered(lab, probe, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    failure = rule.TurnOff();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    answers << Answered(lab, probe, failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The host answers before the rule is on and again after it is off; only the middle probe
    // depends on the row.
    QCOMPARE(answers, (QList<bool>{true, answeredWhileOn, true}));
}

QTEST_GUILESS_MAIN(TestWatchParts)
#include "tst_watchparts.moc"
