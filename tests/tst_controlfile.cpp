// The control file's format: the writer's bytes and the reader's rules.
#include "platform/text/IntegerConversion.h"
#include "settings/ControlFile.h"
#include "tests/support/SettingsDescription.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <new>

namespace {

// The header in code page 932, split where a hex escape would run on.
#define HEADER                                                                                                         \
    "Quorvel\x83R\x83\x93\x83g\x83\x8D\x81[\x83\x8B\x83t\x83@\x83"                                                     \
    "C\x83\x8B"

// Content shared by the writer and read-back tests. The negative Left checks that signed values
// are written as they are. Host pairs are left unsorted to show the writer keeps their order.
TControlFileContent Sample()
{
    TControlFileContent content;
    content.Height = 300;
    content.Width = 500;
    content.Top = 20;
    content.Left = -10;
    content.ColWidths = {30, 40, 50, 60, 70};
    // Settings in the order of their tags in SampleBytes: pingCount 3, pingWait 500, pingTimeOut
    // 1500, pingSize 32, pingTTL 300, AutoTime 5, then AutoExec true and Exec false, written as 1
    // and 0.
    content.Settings = {3, 500, 1500, 32, 300, 5, true, false};
    // Unsorted, with an empty note and bytes beyond ASCII.
    content.Hosts = {{"zeta.example", "\x94\xF5\x8Dl\x81`"}, {"10.0.0.1", ""}, {"\xB7\xAC\xDD\xBE\xD9", "[Exec]"}};
    return content;
}

// The exact bytes the writer must produce for Sample(): the header, an empty line, each tag with
// its value on the next line, an empty line, [Hosts], the host and note pairs in stored order,
// then [end]. That makes 2 + 8 + 10 + 16 + 3 = 39 fixed lines, plus 2 per host.
const QByteArray SampleBytes = HEADER "\r\n"
                                      "\r\n"
                                      "[Height]\r\n300\r\n"
                                      "[Width]\r\n500\r\n"
                                      "[Top]\r\n20\r\n"
                                      "[Left]\r\n-10\r\n"
                                      "[ColWidth0]\r\n30\r\n"
                                      "[ColWidth1]\r\n40\r\n"
                                      "[ColWidth2]\r\n50\r\n"
                                      "[ColWidth3]\r\n60\r\n"
                                      "[ColWidth4]\r\n70\r\n"
                                      "[pingCount]\r\n3\r\n"
                                      "[pingWait]\r\n500\r\n"
                                      "[pingTimeOut]\r\n1500\r\n"
                                      "[pingSize]\r\n32\r\n"
                                      "[pingTTL]\r\n300\r\n"
                                      "[AutoTime]\r\n5\r\n"
                                      "[AutoExec]\r\n1\r\n"
                                      "[Exec]\r\n0\r\n"
                                      "\r\n"
                                      "[Hosts]\r\n"
                                      "zeta.example\r\n\x94\xF5\x8Dl\x81`\r\n"
                                      "10.0.0.1\r\n\r\n"
                                      "\xB7\xAC\xDD\xBE\xD9\r\n[Exec]\r\n"
                                      "[end]\r\n";

// Logs every call in order, and keeps what it was given as content.
class RecordingTarget final : public TControlFileTarget {
public:
    // One entry per call, such as "Height 300", "ColWidth3 45" or "host a|b", so a test can check
    // both what reached the target and in what order.
    QStringList Log;
    TControlFileContent Content;
    // Counts LeaveOutHost calls, one for each pair the reader skips past its row limit.
    int LeftOut = 0;

    void SetWindowValue(TWindowValue which, int32_t value) override
    {
        // Both arrays are indexed by the enumerator's integer value, in the order Height, Width,
        // Top, Left.
        static const char *const names[] = {"Height", "Width", "Top", "Left"};
        Log << QString("%1 %2").arg(names[static_cast<int>(which)]).arg(value);
        int32_t *fields[] = {&Content.Height, &Content.Width, &Content.Top, &Content.Left};
        *fields[static_cast<int>(which)] = value;
    }
    void SetColWidth(int column, int32_t width) override
    {
        Log << QString("ColWidth%1 %2").arg(column).arg(width);
        Content.ColWidths[static_cast<size_t>(column)] = width;
    }
    void AddHost(const std::string &host, const std::string &note) override
    {
        // fromLatin1 maps each byte to one character, so bytes beyond ASCII reach the log
        // unchanged and can be compared.
        Log << QString("host %1|%2").arg(QString::fromLatin1(host), QString::fromLatin1(note));
        Content.Hosts.push_back({host, note});
    }
    void LeaveOutHost() override { ++LeftOut; }
};

// Splits raw bytes into lines the way the reader receives them. The reader rows show CR LF, LF
// alone and CR alone each end a line, LF followed by CR gives two breaks, and a NUL ends the text.
platform::TStringList LinesOf(const QByteArray &bytes)
{
    platform::TStringList lines;
    lines.SetText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    return lines;
}

// The reader rows show these defaults to be pingCount 1, pingWait 1000, pingTimeOut 2000, pingSize
// 64, pingTTL 255, AutoTime 10, both switches off.
const TMonitorSettings Defaults{};

// A target for which memory runs out at the first host.
class MemoryShortTarget final : public TControlFileTarget {
public:
    void SetWindowValue(TWindowValue, int32_t) override {}
    void SetColWidth(int, int32_t) override {}
    // Throws at the first host, so the one host written by WriteFileOfSize triggers the
    // out-of-memory refusal.
    void AddHost(const std::string &, const std::string &) override { throw std::bad_alloc(); }
    void LeaveOutHost() override {}
};

// A file of the size: a host list, line breaks up to the limit, and from
// there a hole that takes no disk space.
void WriteFileOfSize(qint64 size)
{
    // Writes to ControlFile in the current directory, which readRefused has already moved into a
    // temporary one.
    QFile file(ControlFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray hosts = "[Hosts]\r\nh\r\nn\r\n";
    // The host list takes 15 bytes, and line breaks fill up to the smaller of size and the limit.
    // For 64 that is 49 breaks. For 100000000 the breaks stop at the limit and resize adds the
    // rest as zero bytes. Any size must be at least 15.
    const QByteArray breaks(std::min(size, qint64{ControlFileSizeLimit}) - hosts.size(), '\n');
    QCOMPARE(file.write(hosts + breaks), hosts.size() + breaks.size());
    QVERIFY(file.resize(size));
}

} // namespace

class TestControlFile : public QObject {
    Q_OBJECT

private slots:
    void writerBytes();
    void writerWithoutHosts();
    void readBackWritesTheSameBytes();
    void reader_data();
    void reader();
    void hostsBeyondTheLimit_data();
    void hostsBeyondTheLimit();
    void readRefused_data();
    void readRefused();
};

void TestControlFile::writerBytes()
{
    const std::string text = ControlFileLines(Sample()).Text();
    QCOMPARE(QByteArray::fromStdString(text), SampleBytes);
    // 39 fixed lines plus 2 for each of Sample's three hosts.
    QCOMPARE(ControlFileLines(Sample()).Count(), 39 + 2 * 3);
}

void TestControlFile::writerWithoutHosts()
{
    TControlFileContent content = Sample();
    content.Hosts.clear();
    const platform::TStringList lines = ControlFileLines(content);
    // With no hosts, [Hosts] and [end] are still written, as the last two of the 39 lines.
    QCOMPARE(lines.Count(), 39);
    QCOMPARE(lines[37], std::string("[Hosts]"));
    QCOMPARE(lines[38], std::string("[end]"));
}

void TestControlFile::readBackWritesTheSameBytes()
{
    RecordingTarget target;
    // The reader fills the same record the writer then reads, so any field lost or changed on the
    // way shows up as a byte difference. The limit of 256 is well above the three hosts.
    ApplyControlFile(LinesOf(SampleBytes), target, target.Content.Settings, 256);
    QCOMPARE(target.LeftOut, 0);
    QCOMPARE(target.Content.Hosts, Sample().Hosts);
    QCOMPARE(QByteArray::fromStdString(ControlFileLines(target.Content).Text()), SampleBytes);
}

void TestControlFile::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("log"); // what reached the target, in order
    QTest::addColumn<TMonitorSettings>("settings");
    QTest::addColumn<QString>("error"); // empty: none

    QTest::newRow("empty file") << QByteArray() << QStringList{} << Defaults << "";
    QTest::newRow("any order, repeated tags, other lines ignored")
        << QByteArray("[pingTTL]\r\n7\r\nnot a tag\r\n[Exec]\r\n1\r\n[Width]\r\n500\r\n[ColWidth3]\r\n45\r\n"
                      "[Width]\r\n600\r\n[Exec]\r\n0\r\n")
        << QStringList{"Width 500", "ColWidth3 45", "Width 600"}
        << TMonitorSettings{1, 1000, 2000, 64, 7, 10, false, false} << "";
    QTest::newRow("tags match byte for byte and with case")
        << QByteArray("[width]\r\n1\r\n[ColWidth5]\r\n2\r\n [Top]\r\n3\r\n[Top] \r\n4\r\n") << QStringList{} << Defaults
        << "";
    // A leading space is accepted, "$20" reads as 32, and 0xFFFFFFFF wraps to -1 in 32 bits.
    QTest::newRow("leading spaces and hexadecimal")
        << QByteArray("[pingCount]\r\n 5\r\n[pingSize]\r\n$20\r\n[Top]\r\n0xFFFFFFFF\r\n") << QStringList{"Top -1"}
        << TMonitorSettings{5, 1000, 2000, 32, 255, 10, false, false} << "";
    QTest::newRow("switches: any integer but 0 is on")
        << QByteArray("[AutoExec]\r\n2\r\n[Exec]\r\n-1\r\n") << QStringList{}
        << TMonitorSettings{1, 1000, 2000, 64, 255, 10, true, true} << "";
    QTest::newRow("all 32 bits kept") << QByteArray("[pingTTL]\r\n300\r\n[AutoTime]\r\n-2147483648\r\n")
                                      << QStringList{}
                                      << TMonitorSettings{1, 1000, 2000, 64, 300, INT32_MIN, false, false} << "";
    QTest::newRow("LF only") << QByteArray("[Width]\n500\n[Hosts]\na\nb\n[end]\n")
                             << QStringList{"Width 500", "host a|b"} << Defaults << "";
    QTest::newRow("CR only") << QByteArray("[Width]\r500\r[Hosts]\ra\rb\r[end]\r")
                             << QStringList{"Width 500", "host a|b"} << Defaults << "";
    // The lines are "[Hosts]", "a", "" and "b". So a gets an empty note, and b, with no note line
    // after it, is not added, as in the "[Hosts] and one line" row.
    QTest::newRow("LF CR is two breaks") << QByteArray("[Hosts]\r\na\n\rb\r\n") << QStringList{"host a|"} << Defaults
                                         << "";
    // sizeof minus one drops only the terminator and keeps the NUL inside, so Top, after that NUL,
    // never arrives.
    static const char withNul[] = "[Width]\r\n500\r\n[Height]\r\n3\0\r\n[Top]\r\n9\r\n";
    QTest::newRow("a NUL ends the text") << QByteArray(withNul, sizeof withNul - 1)
                                         << QStringList{"Width 500", "Height 3"} << Defaults << "";
    QTest::newRow("tag on the last line")
        << QByteArray("[Width]\r\n500\r\n[Height]") << QStringList{"Width 500"} << Defaults << "";
    QTest::newRow("[Hosts] last") << QByteArray("[Width]\r\n1\r\n[Hosts]\r\n") << QStringList{"Width 1"} << Defaults
                                  << "";
    QTest::newRow("[Hosts] and one line") << QByteArray("[Hosts]\r\nalone\r\n") << QStringList{} << Defaults << "";
    QTest::newRow("host list lines are never tags")
        << QByteArray("[Hosts]\r\n[Exec]\r\n1\r\nh\r\n[AutoExec]\r\n[end]\r\n")
        << QStringList{"host [Exec]|1", "host h|[AutoExec]"} << Defaults << "";
    QTest::newRow("empty note") << QByteArray("[Hosts]\r\na\r\n\r\nb\r\nnb\r\n[end]\r\n")
                                << QStringList{"host a|", "host b|nb"} << Defaults << "";
    // After the empty host line, the [Exec] pair is not applied but the [AutoExec] pair after it
    // is, and b with nb is no host.
    QTest::newRow("empty host line ends the list, skips two lines")
        << QByteArray("[Hosts]\r\na\r\nna\r\n\r\n[Exec]\r\n1\r\n[AutoExec]\r\n1\r\nb\r\nnb\r\n")
        << QStringList{"host a|na"} << TMonitorSettings{1, 1000, 2000, 64, 255, 10, true, false} << "";
    // [end] is taken as a host here only because a line follows it as its note. In SampleBytes it
    // is the last line and adds nothing.
    QTest::newRow("a line after [end] makes a host") << QByteArray("[Hosts]\r\na\r\nna\r\n[end]\r\n\r\n")
                                                     << QStringList{"host a|na", "host [end]|"} << Defaults << "";
    // The empty host line and the two empty lines skipped after it bring the reader back to tags,
    // and the second [Hosts] appends to the first list.
    QTest::newRow("a second host list appends")
        << QByteArray("[Hosts]\r\na\r\nna\r\n\r\n\r\n\r\n[Hosts]\r\nb\r\nnb\r\n")
        << QStringList{"host a|na", "host b|nb"} << Defaults << "";
    // The reader stops at "abc". Everything before it stays applied, including pingWait 5 and the
    // first host, while pingSize and the second host list never arrive.
    QTest::newRow("abc keeps what came before")
        << QByteArray("[pingWait]\r\n5\r\n[Width]\r\n500\r\n[Hosts]\r\nh1\r\nn1\r\n\r\n\r\n\r\n[ColWidth0]\r\n9\r\n"
                      "[pingCount]\r\nabc\r\n[pingSize]\r\n9\r\n[Hosts]\r\nh2\r\nn2\r\n")
        << QStringList{"Width 500", "host h1|n1", "ColWidth0 9"}
        << TMonitorSettings{1, 5, 2000, 64, 255, 10, false, false} << "'abc' は整数ではありません";
    QTest::newRow("trailing space refused")
        << QByteArray("[AutoExec]\r\n1\r\n[Height]\r\n5 \r\n[Width]\r\n6\r\n") << QStringList{}
        << TMonitorSettings{1, 1000, 2000, 64, 255, 10, true, false} << "'5 ' は整数ではありません";
    // With its value missing, [Top] takes the next line, "[Left]", as its value and fails on it.
    QTest::newRow("missing value: the next tag is the value")
        << QByteArray("[Top]\r\n[Left]\r\n3\r\n") << QStringList{} << Defaults << "'[Left]' は整数ではありません";
    QTest::newRow("bad switch") << QByteArray("[Exec]\r\non\r\n") << QStringList{} << Defaults
                                << "'on' は整数ではありません";
}

void TestControlFile::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, log);
    QFETCH(TMonitorSettings, settings);
    QFETCH(QString, error);

    RecordingTarget target;
    TMonitorSettings record;
    QString raised;
    // Only EConvertError is caught, so any other exception fails the test.
    try {
        ApplyControlFile(LinesOf(file), target, record, 256);
    } catch (const platform::EConvertError &e) {
        raised = QString::fromUtf8(e.what());
    }
    QCOMPARE(raised, error);
    QCOMPARE(target.Log, log);
    QCOMPARE(Describe(record), Describe(settings));
}

void TestControlFile::hostsBeyondTheLimit_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("limit");

    // 300 pairs leave 44 out, exactly 256 leave none, and 5 pairs with a limit of 2 leave 3 out.
    QTest::newRow("300 pairs, 256 rows") << 300 << 256;
    QTest::newRow("exactly the limit") << 256 << 256;
    QTest::newRow("small limit") << 5 << 2;
}

void TestControlFile::hostsBeyondTheLimit()
{
    QFETCH(int, pairs);
    QFETCH(int, limit);

    // The pairs beyond the limit are still read as pairs: the tags after the
    // list apply, and none of the left-out lines is taken for a tag.
    QByteArray file = "[Hosts]\r\n";
    // Every note is "[Exec]". Were a left-out note taken for a tag, the next host line would be
    // read as Exec's value, and the checks on Exec and AutoExec would catch it.
    for (int i = 0; i < pairs; ++i)
        file += QByteArray("h") + QByteArray::number(i) + "\r\n[Exec]\r\n";
    // The first empty line ends the list, the next two are skipped, and [AutoExec] is then read as
    // a tag.
    file += "\r\n\r\n\r\n[AutoExec]\r\n1\r\n";
    RecordingTarget target;
    TMonitorSettings record;
    ApplyControlFile(LinesOf(file), target, record, limit);
    const int added = std::min(pairs, limit);
    QCOMPARE(int(target.Content.Hosts.size()), added);
    // The last host kept is h(added - 1), for example h255 when 300 pairs meet a limit of 256.
    QCOMPARE(QString::fromStdString(target.Content.Hosts.back().Host), QStringLiteral("h%1").arg(added - 1));
    QCOMPARE(target.LeftOut, pairs - added);
    QVERIFY(record.AutoExec);
    QVERIFY(!record.Exec);
}

void TestControlFile::readRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("memoryShort");
    QTest::addColumn<QString>("error"); // empty: none

    // A file of exactly the limit is read. One byte more is refused with a message naming both
    // sizes, 1048577 and 1048576.
    QTest::newRow("at the limit") << qint64{ControlFileSizeLimit} << false << "";
    QTest::newRow("a byte over the limit")
        << qint64{ControlFileSizeLimit + 1} << false
        << "ファイル quorvel.ini は 1048577 バイトあり、読み込める大きさ 1048576 バイトを超えています";
    QTest::newRow("100 MB") << qint64{100000000} << false
                            << "ファイル quorvel.ini は 100000000 バイトあり、読み込める大きさ 1048576 "
                               "バイトを超えています";
    // 64 bytes is well under the limit, so only the target's bad_alloc can raise this error.
    QTest::newRow("memory runs out") << qint64{64} << true << "ファイル quorvel.ini を読み込むためのメモリが足りません";
}

// A file too large for any real use is refused before it is read, and
// memory running out is told in Japanese as the other read errors are.
void TestControlFile::readRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, memoryShort);
    QFETCH(QString, error);
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString previous = QDir::currentPath();
    // ReadControlFile is given no path, so the file is looked up in the current directory. That
    // directory is restored before the comparisons, which return early on failure.
    QVERIFY(QDir::setCurrent(directory.path()));
    WriteFileOfSize(size);

    RecordingTarget recording;
    MemoryShortTarget memoryShortTarget;
    // With a short-memory target, recording receives nothing, which matches the empty log expected
    // for every error row.
    TControlFileTarget &target = memoryShort ? static_cast<TControlFileTarget &>(memoryShortTarget) : recording;
    TMonitorSettings record;
    QString raised;
    QElapsedTimer timer;
    timer.start();
    try {
        ReadControlFile(target, record, 256);
    } catch (const std::exception &e) {
        raised = QString::fromUtf8(e.what());
    }
    // The time is only logged. A large file refused before it is read should show a short time
    // here.
    qInfo("read in %lld ms", timer.elapsed());
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(raised, error);
    // On success only the single host arrives. The padding lines add nothing, and the zero bytes
    // past the limit are never reached.
    QCOMPARE(recording.Log, error.isEmpty() ? QStringList{"host h|n"} : QStringList{});
}

QTEST_APPLESS_MAIN(TestControlFile)
#include "tst_controlfile.moc"
