// The window and quorvel-sweep as processes of their own, ended by real
// signals. SIGTERM (the desktop session ends, kill), SIGHUP and SIGINT close
// the window as its close box does, and so save the control file; a second
// signal ends a close that cannot finish; closing never waits for a name
// lookup. quorvel-sweep stops its sweep and joins its workers, prints
// nothing, leaves the control file as it was, and ends by the signal it got.
#include "platform/text/Cp932.h"
#include "settings/ControlFile.h"
#include "sweep/HostTable.h"
#include "tests/support/ControlFileText.h"
#include "tests/support/NetnsLab.h"
#include "tests/support/ProgramProcess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/file.h>

namespace {

const QList<int> TerminationSignals{SIGTERM, SIGHUP, SIGINT};

// Time enough, on a slow or sanitized build, for a program to start, and to
// end once told. Each sweep here would run a minute on its own, an echo
// waiting 60 s for its reply or a lookup twice 30 s for its answer, so an
// end within a third of that is the signal's doing.
constexpr int StartTimeoutMs = 30000;
constexpr int EndTimeoutMs = 20000;
constexpr int EchoTimeoutMs = 60000;
// How long closing may take, from the signal to the process's end, whatever
// a name lookup is doing: the requirement itself, which even a slow,
// sanitized build meets.
constexpr qint64 CloseBoundMs = 200;

// A name that /etc/hosts does not hold, which the lab's name server never
// answers.
const QString SilentName = QStringLiteral("silent.quorvel.test");

// Long enough ago that any write would move the time.
const QDateTime Stamp = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// A window of its own size and place, narrow columns, settings off their
// defaults and two hosts, one with a Japanese note.
TControlFileContent Stored()
{
    TControlFileContent content;
    content.Height = 300;
    content.Width = 500;
    content.Top = 30;
    content.Left = 40;
    content.ColWidths = {30, 40, 50, 60, 70};
    content.Settings = {3, 100, 1500, 32, 300, 5, false, false};
    content.Hosts = {{"zeta.example", platform::ToCp932(QStringLiteral("本社　サーバ～"))}, {"10.0.0.1", ""}};
    return content;
}

QByteArray OneHostSweep(const QString &host)
{
    TControlFileContent content;
    content.Settings.pingCount = 1;
    content.Settings.pingWait = 0;
    content.Settings.pingTimeOut = EchoTimeoutMs;
    content.Hosts = {{host.toStdString(), "never answers"}};
    return WrittenText(content);
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
           file.setFileTime(Stamp, QFileDevice::FileModificationTime);
}

QStringList Entries(const QTemporaryDir &directory)
{
    return QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

    QTemporaryDir Runtime;
    NetnsLab Lab;
    QString LabUnavailable;

    // Starts the program in the directory and waits until it holds these
    // signals, as it does first thing; what failed, or empty text.
    QString StartHolding(ProgramProcess &process, const QStringList &command, const QTemporaryDir &directory,
                         const QList<int> &held = TerminationSignals)
    {
        if (const QString failure = process.Start(command, directory.path(), ProgramEnvironment(Runtime.path()));
            !failure.isEmpty())
            return failure;
        return process.WaitUntilBlocked(held, StartTimeoutMs) ? QString()
                                                              : "the signals were never held: " + process.Account();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo(QStringLiteral(QUORVEL_PROGRAM)).isExecutable());
        QVERIFY(QFileInfo(QStringLiteral(QUORVEL_SWEEP_PROGRAM)).isExecutable());
        QVERIFY(Runtime.isValid());
        LabUnavailable = Lab.BuildWithSilentNameServer();
    }
    void cleanupTestCase() { Lab.Remove(); }

    void windowClosesAndSaves_data();
    void windowClosesAndSaves();
    void hangupIgnoredUnderNohup();
    void secondSignalEndsStuckClose();
    void closeDuringNameLookup();
    void sweepEndsUnwritten_data();
    void sweepEndsUnwritten();
};

void TestTerminationSignals::windowClosesAndSaves_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("SIGTERM") << SIGTERM << HandEditedText(Stored()) << WrittenText(Stored());
    QTest::newRow("SIGHUP") << SIGHUP << HandEditedText(Stored()) << WrittenText(Stored());
    QTest::newRow("SIGINT") << SIGINT << HandEditedText(Stored()) << WrittenText(Stored());

    // The signal is taken in the first event loop to run: the one of the
    // error box that the window shows while it is being built. Whatever
    // notice the close then shows about the file it saves over is closed.
    TControlFileContent readUpToBadValue = Stored();
    readUpToBadValue.Settings.pingTTL = TMonitorSettings{}.pingTTL;
    readUpToBadValue.Settings.AutoTime = TMonitorSettings{}.AutoTime;
    readUpToBadValue.Hosts.clear();
    QTest::newRow("SIGTERM, a start-up error box open")
        << SIGTERM << HandEditedText(Stored()).replace("[pingTTL]\n300\n", "[pingTTL]\nabc\n")
        << WrittenText(readUpToBadValue);

    TControlFileContent tooMany = Stored();
    tooMany.Hosts.clear();
    for (int index = 0; index <= MaxHosts; ++index)
        tooMany.Hosts.push_back({"host" + std::to_string(index) + ".example", ""});
    TControlFileContent kept = tooMany;
    kept.Hosts.pop_back();
    QTest::newRow("SIGTERM, the notice of hosts left out open")
        << SIGTERM << HandEditedText(tooMany) << WrittenText(kept);
}

void TestTerminationSignals::windowClosesAndSaves()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir directory;
    const QString path = directory.filePath(ControlFile);
    QVERIFY(WriteFile(path, file));

    ProgramProcess window;
    QCOMPARE(StartHolding(window, {QStringLiteral(QUORVEL_PROGRAM)}, directory), QString());
    QVERIFY(window.Send(signal));
    QVERIFY2(window.WaitForEnd(EndTimeoutMs), qPrintable(window.Account()));

    QVERIFY2(window.Ending() == QStringLiteral("exit status 0"), qPrintable(window.Account()));
    QCOMPARE(ReadFile(path), saved);
}

// nohup starts a program with SIGHUP ignored, so that the terminal's going
// leaves it running: the window keeps it so, and still closes on SIGTERM.
void TestTerminationSignals::hangupIgnoredUnderNohup()
{
    const QString nohup = QStandardPaths::findExecutable("nohup");
    if (nohup.isEmpty())
        QSKIP("nohup is not installed");
    QTemporaryDir directory;
    const QString path = directory.filePath(ControlFile);
    QVERIFY(WriteFile(path, HandEditedText(Stored())));

    ProgramProcess window;
    QCOMPARE(StartHolding(window, {nohup, QStringLiteral(QUORVEL_PROGRAM)}, directory, {SIGTERM, SIGINT}), QString());
    QVERIFY(!window.Mask("SigBlk").contains(SIGHUP));
    QVERIFY(window.Mask("SigIgn").contains(SIGHUP));
    QVERIFY(window.Send(SIGHUP));
    QVERIFY(window.Send(SIGTERM));
    QVERIFY2(window.WaitForEnd(EndTimeoutMs), qPrintable(window.Account()));

    QVERIFY2(window.Ending() == QStringLiteral("exit status 0"), qPrintable(window.Account()));
    QCOMPARE(ReadFile(path), WrittenText(Stored()));
}

// The control file is locked by another program, so the close cannot save
// and stops at its error box with the window open. The first signal has
// been taken once the process no longer blocks it; a second ends the
// process at once, by that signal, and writes nothing.
void TestTerminationSignals::secondSignalEndsStuckClose()
{
    QTemporaryDir directory;
    const QString path = directory.filePath(ControlFile);
    const QByteArray file = HandEditedText(Stored());
    QVERIFY(WriteFile(path, file));
    QFile locked(path);
    QVERIFY(locked.open(QIODevice::ReadOnly));
    QCOMPARE(flock(locked.handle(), LOCK_EX), 0);

    ProgramProcess window;
    QCOMPARE(StartHolding(window, {QStringLiteral(QUORVEL_PROGRAM)}, directory), QString());
    QVERIFY(window.Send(SIGTERM));
    QVERIFY2(window.WaitUntilUnblocked(TerminationSignals, StartTimeoutMs), qPrintable(window.Account()));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QVERIFY(window.Send(SIGTERM));
    QVERIFY2(window.WaitForEnd(EndTimeoutMs), qPrintable(window.Account()));
    qInfo("the second signal ended the close after %lld ms", sinceSecond.elapsed());

    QVERIFY2(window.Ending() == QStringLiteral("ended by signal %1").arg(SIGTERM), qPrintable(window.Account()));
    QCOMPARE(ReadFile(path), file);
}

// The start-up sweep's one host is a name that the lab's name server never
// answers. Once the lookup is under way, as the server's query shows, the
// close saves and the process ends within the bound.
void TestTerminationSignals::closeDuringNameLookup()
{
    if (!LabUnavailable.isEmpty())
        QSKIP(qPrintable("no network namespaces for the lab: " + LabUnavailable));
    TControlFileContent content = Stored();
    content.Settings.Exec = true;
    content.Hosts = {{SilentName.toStdString(), "never answered"}};
    QTemporaryDir directory;
    const QString path = directory.filePath(ControlFile);
    QVERIFY(WriteFile(path, HandEditedText(content)));

    ProgramProcess window;
    QCOMPARE(StartHolding(window, Lab.InClient({QStringLiteral(QUORVEL_PROGRAM)}), directory), QString());
    QVERIFY2(Lab.WaitForNameQuery(StartTimeoutMs), qPrintable(window.Account()));
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QVERIFY(window.Send(SIGTERM));
    const bool ended = window.WaitForEnd(EndTimeoutMs);
    const qint64 closing = sinceSignal.elapsed();
    QVERIFY2(ended, qPrintable(window.Account()));
    qInfo("closed mid-lookup in %lld ms from the signal to the process's end (bound %lld ms)", closing, CloseBoundMs);

    QVERIFY2(window.Ending() == QStringLiteral("exit status 0"), qPrintable(window.Account()));
    QCOMPARE(ReadFile(path), WrittenText(content));
    QVERIFY2(closing <= CloseBoundMs, qPrintable(QStringLiteral("closing took %1 ms").arg(closing)));
}

void TestTerminationSignals::sweepEndsUnwritten_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("host");

    QTest::newRow("SIGTERM, an echo unanswered") << SIGTERM << NetnsLab::MutedHost;
    QTest::newRow("SIGHUP, an echo unanswered") << SIGHUP << NetnsLab::MutedHost;
    QTest::newRow("SIGINT, an echo unanswered") << SIGINT << NetnsLab::MutedHost;
    QTest::newRow("SIGTERM, a name lookup unanswered") << SIGTERM << SilentName;
}

// A signal that comes before the sweep's workers run waits for the sweep's
// event loop, so the sweep is always under way when it is taken.
void TestTerminationSignals::sweepEndsUnwritten()
{
    QFETCH(int, signal);
    QFETCH(QString, host);
    if (!LabUnavailable.isEmpty())
        QSKIP(qPrintable("no network namespaces for the lab: " + LabUnavailable));
    QTemporaryDir directory;
    const QString path = directory.filePath(ControlFile);
    const QByteArray file = OneHostSweep(host);
    QVERIFY(WriteFile(path, file));

    ProgramProcess sweep;
    QCOMPARE(StartHolding(sweep, Lab.InClient({QStringLiteral(QUORVEL_SWEEP_PROGRAM)}), directory), QString());
    if (host == SilentName)
        QVERIFY2(Lab.WaitForNameQuery(StartTimeoutMs), qPrintable(sweep.Account()));
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    QVERIFY(sweep.Send(signal));
    QVERIFY2(sweep.WaitForEnd(EndTimeoutMs), qPrintable(sweep.Account()));
    qInfo("the sweep ended %lld ms after the signal", sinceSignal.elapsed());

    QVERIFY2(sweep.Ending() == QStringLiteral("ended by signal %1").arg(signal), qPrintable(sweep.Account()));
    QCOMPARE(sweep.Out(), QByteArray());
    QCOMPARE(sweep.Err(), QByteArray());
    QCOMPARE(Entries(directory), QStringList{ControlFile});
    QCOMPARE(ReadFile(path), file);
    QCOMPARE(QFileInfo(path).lastModified(), Stamp);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
