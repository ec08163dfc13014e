// The command a watch runs per change: what its environment holds, how it
// starts, and what becomes of runs that fail, pile up or outlive the watch.
#include "app/sweep/ChangeEvent.h"
#include "platform/process/ChangeCommand.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Said = QStringList;

// Returns a callback that appends each message to the list. It holds the list by reference, so the
// list must outlive every command given the callback; each test declares its list before the
// command.
std::function<void(const std::string &)> Collect(Said &said)
{
    return [&said](const std::string &message) { said << QString::fromStdString(message); };
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, like an empty file. Ended counts on this when a
    // process's /proc entry is gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file, each ended by its newline.
QList<QByteArray> Lines(const QString &path)
{
    // A file ending in a newline splits into one more piece than it has lines: "a\nb\n" gives "a",
    // "b" and "". A missing file gives one empty piece, so the result is an empty list.
    QList<QByteArray> lines = Contents(path).split('\n');
    lines.removeLast();
    return lines;
}

// No child of this process is left, running or a zombie.
bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

// Gone, or a zombie that is not ours to reap.
bool Ended(pid_t pid)
{
    const QByteArray stat = Contents(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter comes two bytes after the last ')', past the closing paren and a space. The
    // last one is searched because the command name inside the parentheses may itself hold ')'. In
    // "123 (sleep) S ...", ')' is at 10, so the letter is at 12.
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// What a shell line runs with, not what it expands to.
QString Quoted(const QString &text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The signals whose disposition a run must not inherit as ignored. Each is tested as bit signal-1
// of the child's SigIgn mask.
constexpr int DefaultSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};

} // namespace

// Every test shares one temporary directory. The commands write their findings into it, and the
// test then reads them back.
class TestChangeCommand : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

    QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }

private slots:
    // QtTest runs this after every test function and data row. Without it, an "executed" file or a
    // stale output from one row would pass into the next, and a QUORVEL_HOST set by the inherited
    // row would leak.
    void cleanup();

    void environment_data();
    void environment();
    void startsApart_data();
    void startsApart();
    void signalsAtDefaults();
    void failures_data();
    void failures();
    void boundedAndEnded();
};

void TestChangeCommand::cleanup()
{
    for (const QString &name : QDir(Dir.path()).entryList(QDir::Files))
        QFile::remove(Dir.filePath(name));
    qunsetenv("QUORVEL_HOST");
}

void TestChangeCommand::environment_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QByteArray>("expectedNote");
    QTest::addColumn<bool>("inherited");

    // Any text of the change that a shell ran as code would create this file; the test checks its
    // absence at the end.
    const QByteArray touch = "touch " + Path("executed").toUtf8();
    // Packs quotes, both kinds of command substitution, a separator, a pipe, background, a
    // redirect and a trailing backslash into one host.
    QTest::newRow("shell syntax in the host") << "a'b\"c $(" + touch + ") `" + touch + "`; " + touch + " | x & y > z \\"
                                              << QByteArray("note") << QByteArray("note") << false;
    QTest::newRow("shell syntax in the note") << QByteArray("h") << "'; " + touch + "; echo '"
                                              << "'; " + touch + "; echo '" << false;
    QTest::newRow("lines in the note") << QByteArray("h") << QByteArray("one\ntwo\n") << QByteArray("one\ntwo\n")
                                       << false;
    // The NUL cannot be carried in an environment string, so the child is expected to see the
    // UTF-8 replacement character in its place. The literal is split so that the escape \xBD does
    // not swallow the following b.
    QTest::newRow("NUL in the note") << QByteArray("h") << QByteArray("a\0b", 3)
                                     << QByteArray("a\xEF\xBF\xBD"
                                                   "b")
                                     << false;
    // Bytes that are not valid UTF-8 are expected to reach the child unchanged.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\x82\xA0\xFF") << QByteArray("\x96\x7B") << QByteArray("\x96\x7B") << false;
    QTest::newRow("empty note") << QByteArray("h") << QByteArray() << QByteArray() << false;
    // A QUORVEL_HOST already in this process's environment must be replaced, not sent twice.
    QTest::newRow("a variable of ours inherited") << QByteArray("h") << QByteArray("n") << QByteArray("n") << true;
}

void TestChangeCommand::environment()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, expectedNote);
    QFETCH(bool, inherited);

    // An unrelated variable shows that the child gets this process's environment besides the
    // change's own variables.
    qputenv("QUORVEL_TEST_INHERITED", "kept");
    if (inherited)
        qputenv("QUORVEL_HOST", "inherited");
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc());
    // From the expected values, the first state becomes QUORVEL_OLD_STATE and the second
    // QUORVEL_NEW_STATE. The 6 ms of the time come out as three digits with a Z for UTC.
    const THostChange change{5, host.toStdString(), note.toStdString(), THostState::Up, THostState::Down};
    Said said;
    {
        // The shell dumps its own NUL-separated environment into the file. The enclosing block
        // destroys the command before its output is read.
        platform::TChangeCommand command(("cat /proc/$$/environ > " + Quoted(Path("environ"))).toStdString(),
                                         Collect(said));
        command.Run(ChangeVariables(change, time));
        // Polls with the event loop running, for up to 30 s, until no run is left.
        QTRY_COMPARE_WITH_TIMEOUT(command.Running(), 0, 30000);
    }
    QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));

    QMap<QByteArray, QByteArray> ours;
    int hosts = 0;
    // The file ends in a NUL, which gives a last empty entry; it matches neither prefix.
    for (const QByteArray &variable : Contents(Path("environ")).split('\0')) {
        const qsizetype equals = variable.indexOf('=');
        // Insert keeps only the last duplicate, so a doubled host would be hidden here. The
        // separate count catches it.
        if (variable.startsWith("QUORVEL_"))
            ours.insert(variable.left(equals), variable.mid(equals + 1));
        hosts += variable.startsWith("QUORVEL_HOST=");
    }
    const QMap<QByteArray, QByteArray> expected{
        {"QUORVEL_HOST", host},
        {"QUORVEL_NOTE", expectedNote},
        {"QUORVEL_OLD_STATE", "up"},
        {"QUORVEL_NEW_STATE", "down"},
        {"QUORVEL_ROW", "5"},
        {"QUORVEL_TIME", "2026-01-02T03:04:05.006Z"},
        {"QUORVEL_TEST_INHERITED", "kept"},
    };
    QCOMPARE(ours, expected);
    QCOMPARE(hosts, 1);
    QVERIFY2(!QFile::exists(Path("executed")), "text of the change ran as a command");
}

void TestChangeCommand::startsApart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("standard input from /dev/null") << "readlink /proc/$$/fd/0" << QByteArray("/dev/null\n");
    // Field 5 of /proc/PID/stat is the process group. It equals the shell's PID only if the shell
    // leads a group of its own.
    QTest::newRow("a process group of its own")
        << "[ \"$(cut -d' ' -f5 /proc/$$/stat)\" = $$ ] && echo own" << QByteArray("own\n");
}

void TestChangeCommand::startsApart()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, expected);

    Said said;
    platform::TChangeCommand change((command + " > " + Quoted(Path("out"))).toStdString(), Collect(said));
    change.Run({});
    QTRY_COMPARE_WITH_TIMEOUT(change.Running(), 0, 30000);
    QCOMPARE(Contents(Path("out")), expected);
    QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
}

void TestChangeCommand::signalsAtDefaults()
{
    // As in quorvel-sweep, which holds the termination signals for a signalfd,
    // and under nohup or a shell that ignores some. The shell may clear its
    // mask, but a program it execs keeps what it was started with.
    sigset_t held;
    sigemptyset(&held);
    // Blocks three signals in this thread and ignores two more, keeping the old mask and actions.
    // This reproduces what a run could inherit.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&held, signal);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction quit {};
    struct sigaction pipe {};
    sigaction(SIGQUIT, &ignore, &quit);
    sigaction(SIGPIPE, &ignore, &pipe);

    Said said;
    {
        // exec makes grep replace the shell, so the status read is that of a program started by
        // the command, not of the shell.
        platform::TChangeCommand command(
            ("exec grep -E '^Sig(Blk|Ign):' /proc/self/status > " + Quoted(Path("status"))).toStdString(),
            Collect(said));
        command.Run({});
        QTRY_COMPARE_WITH_TIMEOUT(command.Running(), 0, 30000);
    }
    // The restore comes before any check, because a failing QCOMPARE returns at once and would
    // leave the process altered.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
    sigaction(SIGPIPE, &pipe, nullptr);

    const QList<QByteArray> lines = Lines(Path("status"));
    QCOMPARE(lines.size(), 2);
    // Each line holds a tab, then a hexadecimal mask.
    const quint64 blocked = lines[0].mid(lines[0].indexOf('\t') + 1).toULongLong(nullptr, 16);
    const quint64 ignored = lines[1].mid(lines[1].indexOf('\t') + 1).toULongLong(nullptr, 16);
    QCOMPARE(blocked, quint64(0));
    // For SIGTERM, 15, this is bit 14.
    for (const int signal : DefaultSignals)
        QVERIFY2(!(ignored & (quint64(1) << (signal - 1))),
                 qPrintable(QStringLiteral("signal %1 ignored").arg(signal)));
}

void TestChangeCommand::failures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("expected");

    QTest::newRow("succeeds") << "true" << QString();
    QTest::newRow("exit status") << "exit 3"
                                 << "終了状態 3 で";
    // By shell convention, 127 means the command was not found and 126 means the file could not be
    // run.
    QTest::newRow("program missing") << "quorvel-no-such-program"
                                     << "終了状態 127 で";
    QTest::newRow("file not executable") << "/dev/null"
                                         << "終了状態 126 で";
    // The shell kills itself, so the run ends by signal 9 instead of an exit status.
    QTest::newRow("killed") << "kill -KILL $$"
                            << "シグナル 9 で";
}

void TestChangeCommand::failures()
{
    QFETCH(QString, command);
    QFETCH(QString, expected);

    Said said;
    platform::TChangeCommand change(command.toStdString(), Collect(said));
    change.Run({});
    QTRY_COMPARE_WITH_TIMEOUT(change.Running(), 0, 30000);
    // Every ended run, including the failing ones, must have been reaped, leaving no zombie.
    QVERIFY(NoChildLeft());
    if (expected.isEmpty()) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
        return;
    }
    QCOMPARE(said.size(), 1);
    // The single report must name both the outcome and the command text.
    QVERIFY2(said[0].contains(expected) && said[0].contains(command), qPrintable(said[0]));
}

void TestChangeCommand::boundedAndEnded()
{
    // Each run notes its shell and its row, then waits on a child of its own.
    const QString command = QStringLiteral("echo $$ $QUORVEL_ROW >> %1; sleep 600 & echo $! >> %2; wait")
                                .arg(Quoted(Path("started")), Quoted(Path("sleepers")));
    Said said;
    {
        // From the checks below, two runs go at once and one more may wait. A further run is
        // dropped, with one report.
        platform::TChangeCommand change(command.toStdString(), Collect(said), 2, 1);
        // Rows 1 and 2 start, row 3 waits and row 4 is dropped.
        for (int row = 1; row <= 4; ++row)
            change.Run({{"QUORVEL_ROW", std::to_string(row)}});
        QCOMPARE(change.Running(), 2);
        QCOMPARE(change.Waiting(), 1);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QStringLiteral("取りやめ")), qPrintable(said[0]));

        // Waits until both shells have started their sleeps, so each has written its PID and
        // group.
        QTRY_COMPARE_WITH_TIMEOUT(Lines(Path("sleepers")).size(), 2, 30000);
        QCOMPARE(Lines(Path("started")).size(), 2);
        // The negative PID sends SIGTERM to the first shell's whole process group, its sleep
        // included. Its report must then name signal 15.
        const QList<QByteArray> first = Lines(Path("started"));
        // The run that waited starts once one of the two ends.
        QVERIFY(::kill(-first[0].split(' ')[0].toInt(), SIGTERM) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(Lines(Path("started")).size(), 3, 30000);
        QCOMPARE(change.Running(), 2);
        QCOMPARE(change.Waiting(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Lines(Path("sleepers")).size(), 3, 30000);
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[1].contains(QStringLiteral("シグナル 15 で")), qPrintable(said[1]));
    }
    QStringList rows;
    for (const QByteArray &line : Lines(Path("started")))
        rows << QString::fromUtf8(line.split(' ')[1]);
    // Only the run that waited starts third; row 4 never runs.
    QCOMPARE(rows.mid(2), QStringList{"3"});
    QCOMPARE(QSet<QString>(rows.begin(), rows.end()), (QSet<QString>{"1", "2", "3"}));
    // The watch's end took the runs still going, and what they started.
    QVERIFY(NoChildLeft());
    // The sleeps were children of the shells, not of this process, so they are checked through
    // /proc instead of waitpid.
    for (const QByteArray &line : Lines(Path("sleepers")))
        QTRY_VERIFY2_WITH_TIMEOUT(Ended(line.toInt()), line.constData(), 30000);
}

// A core application is enough, since nothing here draws; it supplies the event loop that the QTRY
// checks spin.
QTEST_GUILESS_MAIN(TestChangeCommand)
#include "tst_changecommand.moc"
