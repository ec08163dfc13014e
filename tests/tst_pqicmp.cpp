// The echo component on a scripted echo library, socket library and clock.
#include "echo/PqICMP.h"
#include "platform/net/StopSignal.h"
#include "platform/net/Winsock.h"
#include "platform/net/WorkerEventDispatcher.h"
#include "tests/support/ScriptedPlatform.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

using Log = std::vector<std::string>;
// Registering Log and std::string as metatypes lets the data tables carry them as columns and lets
// QFETCH read them back.
Q_DECLARE_METATYPE(Log)
Q_DECLARE_METATYPE(std::string)

namespace {

// Logs every report next to the platform's own entries.
void LogReports(TPqICMP &icmp, ScriptedPlatform &platform)
{
    // The handler puts each report into the platform's own log, so one ordered list shows the
    // component's calls and its reports interleaved; the round-trip time is ignored, so rows
    // differ only by status, address and ttl.
    icmp.OnReply = [&platform, &icmp](QObject *sender, int32_t status, const std::string &address, int32_t,
                                      uint8_t ttl) {
        // Every report must name the component that sent it, not some other object.
        QCOMPARE(sender, &icmp);
        platform.Append("report " + std::to_string(status) + " " + address + " " + std::to_string(ttl));
    };
}

// Concatenates the entries the given number of times, so a run of identical echoes can be written
// once; zero or a negative count gives an empty log.
Log Repeat(int times, const Log &entries)
{
    Log all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

// Wraps entries in the open and close of the echo handle that each Ping makes for its own run.
Log Framed(const Log &entries)
{
    Log all{"open"};
    all.insert(all.end(), entries.begin(), entries.end());
    all.push_back("close");
    return all;
}

// Both the EACCES and EPERM rows expect this same text, and the test then checks that the message
// goes on to name the ping group range setting and the setcap command.
const std::string PermissionMessage = "ICMP ソケットを開く権限がありません。";

} // namespace

class TestPqICMP : public QObject {
    Q_OBJECT

private slots:
    // Each test that requests a stop would otherwise leave it set, and the next test's Ping would
    // end at once.
    void cleanup() { platform::ClearStop(); }

    void constructionFailures_data();
    void constructionFailures();
    void startupInformation();
    void runSequence_data();
    void runSequence();
    void handleThatFailsLaterFailsEchoes();
    void requestCarriesFilledData();
    void reportsCarryReplyRecord();
    void handlerExceptionStillCleansUp();
    void pauseSurvivesTickWrap_data();
    void pauseSurvivesTickWrap();
    void dispatchesCallingThreadMessages();
    void stopDuringSendReportsNothing();
    void stopWakesPause();
    void workerPauseDeliversPostedEvents_data();
    void workerPauseDeliversPostedEvents();
    void messageStrings_data();
    void messageStrings();
};

void TestPqICMP::constructionFailures_data()
{
    // Each row scripts one failing stage of construction and gives the message prefix the thrown
    // EICMPError must start with.
    QTest::addColumn<int>("startupResult");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("library"); // "", "unloadable" or the missing entry point
    QTest::addColumn<int>("openError");
    QTest::addColumn<QString>("message");

    const QString startup = "Winsock の初期化が出来ませんでした。";
    const QString version = "Winsock が v1.1 互換で動作できません。";
    const QString missing = "必要なファイル ICMP.DLL が見つかりません。";
    const QString entry = "ICMP.DLL のプロセスを取得出来ません。";
    // An unusable version too: the start-up failure is the one reported.
    QTest::newRow("startup fails") << 10091 << 0x0202 << "unloadable" << 0 << startup;
    QTest::newRow("version 2.2 in use") << 0 << 0x0202 << "unloadable" << 0 << version;
    // Version 1.0 is refused just as 2.2 is, so only 1.1 passes.
    QTest::newRow("version 1.0 in use") << 0 << 0x0001 << "" << 0 << version;
    // With no loadable library, the expected message is the missing-file one, even though opening
    // an ICMP socket is also scripted to fail.
    QTest::newRow("no echo library") << 0 << 0x0101 << "unloadable" << EACCES << missing;
    QTest::newRow("no IcmpCreateFile") << 0 << 0x0101 << "IcmpCreateFile" << EACCES << entry;
    QTest::newRow("no IcmpCloseHandle") << 0 << 0x0101 << "IcmpCloseHandle" << 0 << entry;
    QTest::newRow("no IcmpSendEcho") << 0 << 0x0101 << "IcmpSendEcho" << 0 << entry;
    QTest::newRow("no permission for ICMP sockets")
        << 0 << 0x0101 << "" << EACCES << QString::fromStdString(PermissionMessage);
    QTest::newRow("no capability for raw sockets")
        << 0 << 0x0101 << "" << EPERM << QString::fromStdString(PermissionMessage);
    // Only a prefix is given, since the rest of the message depends on the error and is not
    // checked.
    QTest::newRow("out of descriptors") << 0 << 0x0101 << "" << EMFILE << "ICMP ソケットを開けません（";
}

void TestPqICMP::constructionFailures()
{
    QFETCH(int, startupResult);
    QFETCH(int, version);
    QFETCH(QString, library);
    QFETCH(int, openError);
    QFETCH(QString, message);

    // The platform is built first, so it is still alive when the thrown component has been
    // destroyed and its counters can be read.
    ScriptedPlatform platform;
    platform.StartupResult = startupResult;
    platform.Version = static_cast<uint16_t>(version);
    platform.FailOpen(openError);
    std::optional<BrokenEchoLibrary> broken;
    // An empty name makes the whole library unloadable; any other name makes only that entry point
    // missing.
    if (library == "unloadable")
        broken.emplace("");
    else if (!library.isEmpty())
        broken.emplace(library.toStdString());

    QObject owner;
    try {
        TPqICMP icmp(&owner);
        QFAIL("the component was built");
    } catch (const EICMPError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(message), error.what());
        if (message == QString::fromStdString(PermissionMessage)) {
            QVERIFY(std::string(error.what()).find("net.ipv4.ping_group_range") != std::string::npos);
            QVERIFY(std::string(error.what()).find("setcap cap_net_raw+ep") != std::string::npos);
        }
    }
    // Even a failed construction starts the socket library exactly once and cleans it up exactly
    // once, closes any handle it opened, and leaves no child under the owner.
    QCOMPARE(platform.Startups(), 1);
    QCOMPARE(platform.Cleanups(), 1);
    QCOMPARE(platform.OpenHandles(), 0);
    QVERIFY(owner.children().isEmpty());
}

void TestPqICMP::startupInformation()
{
    ScriptedPlatform platform;
    platform.HighVersion = 0x0202;
    // A 300-character description comes back cut to 256 characters.
    platform.Description = std::string(300, 'd');
    QObject owner;
    {
        // Raw new with an owner: the component lives on as the owner's child, and deleting that
        // child is what triggers the cleanup counted below.
        auto *icmp = new TPqICMP(&owner);
        QCOMPARE(icmp->WinsockVersion, std::string("1.1"));
        QCOMPARE(icmp->WinsockHighVersion, std::string("2.2"));
        QCOMPARE(icmp->WinsockDescription, std::string(256, 'd'));
        QCOMPARE(icmp->MaxSockets, 256);
        QCOMPARE(icmp->MaxUdpDg, 65467);
        QCOMPARE(icmp->BlockSize, 64);
        QCOMPARE(icmp->TTL, uint8_t{255});
        QCOMPARE(icmp->Timeout, 5000);
        QCOMPARE(icmp->Delay, 1000);
        QCOMPARE(icmp->NumberOfPings, 3);
        QVERIFY(icmp->Address.empty());
        QVERIFY(!icmp->OnReply);
        // Construction opens its probe handle and closes it again, so none stays open.
        QCOMPARE(platform.OpenHandles(), 0);
    }
    QCOMPARE(owner.children().size(), 1);
    qDeleteAll(owner.children());
    QCOMPARE(platform.Startups(), 1);
    QCOMPARE(platform.Cleanups(), 1);
}

void TestPqICMP::runSequence_data()
{
    QTest::addColumn<std::string>("address");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<Log>("expected");

    // With the delay of 20 used by most rows, each pause is logged as two 10-unit slices.
    const Log sleep2{"sleep 10", "sleep 10"};
    auto echo = [&](const std::string &to) {
        Log entries{"send " + to, "report 0 " + to + " 64"};
        entries.insert(entries.end(), sleep2.begin(), sleep2.end());
        return entries;
    };
    auto unknown = [&](const std::string &name) {
        Log entries{"resolve " + name, "report -1 0.0.0.0 0"};
        entries.insert(entries.end(), sleep2.begin(), sleep2.end());
        return entries;
    };
    // 257 characters, one more than the length the test treats as the longest host name; such an
    // address is reported unknown without any resolve entry in the log.
    const std::string tooLong(257, 'h');

    QTest::newRow("no echoes") << std::string("10.0.0.1") << 0 << 20 << 64 << true << Framed({});
    QTest::newRow("negative count") << std::string("10.0.0.1") << -5 << 20 << 64 << true << Framed({});
    QTest::newRow("pause after every echo, the last too")
        << std::string("10.0.0.1") << 2 << 20 << 64 << true << Framed(Repeat(2, echo("10.0.0.1")));
    // A delay of 11 is split as 10 and then the remainder of 1, so the pause ends exactly at the
    // delay.
    QTest::newRow("last step cut short to end at the delay")
        << std::string("10.0.0.1") << 1 << 11 << 64 << true
        << Framed({"send 10.0.0.1", "report 0 10.0.0.1 64", "sleep 10", "sleep 1"});
    QTest::newRow("no pause without delay")
        << std::string("10.0.0.1") << 2 << 0 << 64 << true
        << Framed({"send 10.0.0.1", "report 0 10.0.0.1 64", "send 10.0.0.1", "report 0 10.0.0.1 64"});
    QTest::newRow("negative delay") << std::string("10.0.0.1") << 1 << -100 << 64 << true
                                    << Framed({"send 10.0.0.1", "report 0 10.0.0.1 64"});
    QTest::newRow("blanks and control characters trimmed")
        << std::string("\t \x01 10.0.0.7\r\n\x1f ") << 1 << 20 << 64 << true << Framed(echo("10.0.0.7"));
    // A name that never resolves is looked up again before each of the three echoes, and each
    // failure is reported as status -1 from 0.0.0.0.
    QTest::newRow("name never found, retried each echo")
        << std::string(" nowhere ") << 3 << 20 << 64 << true << Framed(Repeat(3, unknown("nowhere")));
    QTest::newRow("name found at the second attempt, resolved once")
        << std::string("later") << 3 << 20 << 64 << true << [&] {
               Log entries = unknown("later");
               for (const auto &e : Log{"resolve later"})
                   entries.push_back(e);
               for (int i = 0; i < 2; ++i)
                   for (const auto &e : echo("10.1.2.3"))
                       entries.push_back(e);
               return Framed(entries);
           }();
    QTest::newRow("no handler: sends and pauses still made")
        << std::string("10.0.0.1") << 2 << 20 << 64 << false
        << Framed({"send 10.0.0.1", "sleep 10", "sleep 10", "send 10.0.0.1", "sleep 10", "sleep 10"});
    // An overlong address is reported as unknown on every echo, and the pause still follows each
    // one.
    QTest::newRow("address longer than any host name")
        << tooLong << 2 << 20 << 64 << true << Framed(Repeat(2, {"report -1 0.0.0.0 0", "sleep 10", "sleep 10"}));
    // 65508 is one byte past the largest IPv4 echo payload of 65507, so no send is made; each echo
    // is reported with status 11011 and the pause still follows.
    QTest::newRow("block size beyond an IPv4 echo")
        << std::string("10.0.0.1") << 2 << 20 << 65508 << true
        << Framed(Repeat(2, {"report 11011 0.0.0.0 0", "sleep 10", "sleep 10"}));
    QTest::newRow("negative block size") << std::string("10.0.0.1") << 1 << 20 << -1 << true
                                         << Framed({"report 11011 0.0.0.0 0", "sleep 10", "sleep 10"});
    QTest::newRow("largest IPv4 echo") << std::string("10.0.0.1") << 1 << 20 << 65507 << true
                                       << Framed(echo("10.0.0.1"));
}

void TestPqICMP::runSequence()
{
    QFETCH(std::string, address);
    QFETCH(int, count);
    QFETCH(int, delay);
    QFETCH(int, blockSize);
    QFETCH(bool, handler);
    QFETCH(Log, expected);

    ScriptedPlatform platform;
    // Only the "later" row resolves this name; rows using other addresses never consult this
    // script.
    platform.ScriptName("later", {std::nullopt, "10.1.2.3", "10.9.9.9"});
    TPqICMP icmp(nullptr);
    if (handler)
        LogReports(icmp, platform);
    icmp.Address = address;
    icmp.NumberOfPings = count;
    icmp.Delay = delay;
    icmp.BlockSize = blockSize;
    icmp.Ping();

    const Log log = platform.Log();
    // The construction's own probe of the echo handle comes first.
    QCOMPARE(Log(log.begin(), log.begin() + 2), (Log{"open", "close"}));
    QCOMPARE(Log(log.begin() + 2, log.end()), expected);
    // Every row, including the failing ones, must close the run's handle.
    QCOMPARE(platform.OpenHandles(), 0);
}

// Only the first component of a library probes for an echo handle; should
// one fail to open later, every echo fails instead of passing for answered.
void TestPqICMP::handleThatFailsLaterFailsEchoes()
{
    ScriptedPlatform platform;
    // The first component on a platform probes a handle; the second does not, so the failed open
    // only shows when its run begins.
    TPqICMP first(nullptr);
    platform.FailOpen(EACCES);
    TPqICMP second(nullptr);
    LogReports(second, platform);
    second.Address = "10.0.0.1";
    second.NumberOfPings = 1;
    second.Delay = 0;
    second.Ping();
    // No send happens: the run's failed open becomes a status-11050 report, and the single echo
    // ends there.
    QCOMPARE(platform.Log(), (Log{"open", "close", "report 11050 0.0.0.0 0"}));
    QCOMPARE(second.GetMessageString(11050), std::string("General failure"));
}

void TestPqICMP::requestCarriesFilledData()
{
    ScriptedPlatform platform;
    TPqICMP icmp(nullptr);
    icmp.Address = "10.0.0.1";
    icmp.NumberOfPings = 2;
    icmp.TTL = 7;
    icmp.Timeout = 1234;
    icmp.Ping();

    // NumberOfPings 2 gives two requests, each checked for the same contents.
    const auto sends = platform.Sends();
    QCOMPARE(sends.size(), size_t{2});
    for (const auto &send : sends) {
        QCOMPARE(send.RequestSize, uint16_t{64});
        // The default block of 64 bytes is filled with 0xA7, and the test expects a reply buffer
        // of 92 bytes for it.
        QCOMPARE(send.Data, std::vector<uint8_t>(64, 0xA7));
        QCOMPARE(send.ReplySize, uint32_t{92});
        QCOMPARE(send.Ttl, uint8_t{7});
        QCOMPARE(send.Timeout, uint32_t{1234});
    }
}

void TestPqICMP::reportsCarryReplyRecord()
{
    ScriptedPlatform platform;
    auto answered = ScriptedPlatform::Answer(57);
    answered.RTT = 12;
    answered.RttFraction = 345;
    // The default three echoes take the three scripted results in order: an answer with ttl 57, a
    // timeout, and an error that comes from a different host.
    platform.Script("10.0.0.1",
                    {answered, ScriptedPlatform::Failure(11010), ScriptedPlatform::ErrorFrom(11013, "10.9.9.9")});
    TPqICMP icmp(nullptr);
    std::vector<std::tuple<int32_t, std::string, int32_t, uint8_t>> reports;
    // The finer figures of the same report, as OnReply sees it.
    std::vector<std::pair<int64_t, uint32_t>> finer;
    icmp.OnReply = [&](QObject *, int32_t status, const std::string &address, int32_t rtt, uint8_t ttl) {
        reports.emplace_back(status, address, rtt, ttl);
        // CurrentReport is read inside the handler, so it shows the record of the report being
        // delivered.
        finer.emplace_back(icmp.CurrentReport().RttMicroseconds, icmp.CurrentReport().Destination);
    };
    icmp.Address = "10.0.0.1";
    icmp.Ping();

    QCOMPARE(reports.size(), size_t{3});
    QCOMPARE(reports[0], std::make_tuple(0, std::string("10.0.0.1"), 12, uint8_t{57}));
    // RTT 12 with fraction 345 becomes 12 × 1000 + 345 = 12345 microseconds.
    QCOMPARE(finer[0], std::make_pair(int64_t{12345}, platform::inet_addr("10.0.0.1")));
    // The destination stays the pinged address even when the third reply's address is 10.9.9.9.
    QCOMPARE(finer[2].second, platform::inet_addr("10.0.0.1"));
    QCOMPARE(std::get<0>(reports[1]), 11010);
    QCOMPARE(std::get<0>(reports[2]), 11013);
    QCOMPARE(std::get<1>(reports[2]), std::string("10.9.9.9"));
}

void TestPqICMP::handlerExceptionStillCleansUp()
{
    ScriptedPlatform platform;
    TPqICMP icmp(nullptr);
    icmp.Address = "10.0.0.1";
    icmp.OnReply = [](QObject *, int32_t, const std::string &, int32_t, uint8_t) {
        throw std::runtime_error("handler failed");
    };
    // The handler's exception escapes Ping after the first send, yet the log must end with the
    // handle's close.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, icmp.Ping());
    QCOMPARE(platform.OpenHandles(), 0);
    QCOMPARE(platform.Log().back(), std::string("close"));
    // The first send is the only one made: the exception stops the run before the second of the
    // default three echoes.
    QCOMPARE(platform.Sends().size(), size_t{1});

    // The component is whole again: a later run opens its own handle.
    icmp.OnReply = nullptr;
    icmp.NumberOfPings = 1;
    // A second Ping on the same component works again: it sends once more and again closes its
    // handle.
    icmp.Ping();
    QCOMPARE(platform.Sends().size(), size_t{2});
    QCOMPARE(platform.OpenHandles(), 0);
}

void TestPqICMP::pauseSurvivesTickWrap_data()
{
    QTest::addColumn<uint32_t>("start");
    // Starting 16 ticks before 2^31, a delay of 30 crosses the signed boundary.
    QTest::newRow("passing 2^31") << uint32_t{0x7FFFFFF0};
    // From 0xFFFFFFF0, adding 30 wraps the clock to 14; the pause must still be exactly three
    // slices of 10, not end at once or never.
    QTest::newRow("wrapping past 2^32") << uint32_t{0xFFFFFFF0};
}

void TestPqICMP::pauseSurvivesTickWrap()
{
    QFETCH(uint32_t, start);
    ScriptedPlatform platform;
    platform.Now = start;
    TPqICMP icmp(nullptr);
    icmp.Address = "10.0.0.1";
    icmp.NumberOfPings = 1;
    icmp.Delay = 30;
    icmp.Ping();
    // Three sleeps of 10 make up the delay of 30 in both rows.
    QCOMPARE(platform.Log(),
             (Log{"open", "close", "open", "send 10.0.0.1", "sleep 10", "sleep 10", "sleep 10", "close"}));
}

void TestPqICMP::dispatchesCallingThreadMessages()
{
    ScriptedPlatform platform;
    TPqICMP icmp(nullptr);
    icmp.Address = "10.0.0.1";
    icmp.NumberOfPings = 1;
    icmp.Delay = 0;
    QMetaObject::invokeMethod(
        this, [&] { platform.Append("event"); }, Qt::QueuedConnection);
    icmp.Ping();
    QCOMPARE(platform.Log(), (Log{"open", "close", "open", "event", "send 10.0.0.1", "close"}));
}

void TestPqICMP::stopDuringSendReportsNothing()
{
    ScriptedPlatform platform;
    TPqICMP icmp(nullptr);
    LogReports(icmp, platform);
    icmp.Address = "10.0.0.1";
    icmp.NumberOfPings = 3;
    // Hold keeps the scripted send from returning, so the run is stopped while its first echo is
    // still outstanding.
    platform.Hold();
    std::thread run([&] { icmp.Ping(); });
    // Waits until the first send is recorded before stopping, so the stop lands during the send.
    QTRY_COMPARE(platform.Sends().size(), size_t{1});
    platform::RequestStop();
    run.join();
    // After the stop, no report, no pause and no further send are logged, yet the run's handle is
    // closed.
    QCOMPARE(platform.Log(), (Log{"open", "close", "open", "send 10.0.0.1", "close"}));
}

namespace {

// A run on the system clock whose pause after its first echo would last
// ten minutes; Reported is set once that echo is reported.
struct LongPause {
    // Clearing the scripted clock runs the pause on the system clock, so only a stop can end it
    // within the tests' waits.
    LongPause()
    {
        platform::SetClock(nullptr);
        Icmp.OnReply = [this](QObject *, int32_t, const std::string &, int32_t, uint8_t) { Reported.set_value(); };
        Icmp.Address = "10.0.0.1";
        Icmp.NumberOfPings = 2;
        // 600000 milliseconds is the ten-minute pause after the first of two echoes.
        Icmp.Delay = 600000;
    }

    // Declared before Icmp, so the platform is built before the component and destroyed after it.
    ScriptedPlatform Platform;
    TPqICMP Icmp{nullptr};
    // The handler sets this promise, so a second report would set it twice; the stop is requested
    // before a second echo can be sent.
    std::promise<void> Reported;
};

} // namespace

void TestPqICMP::stopWakesPause()
{
    LongPause run;
    auto ran = std::async(std::launch::async, [&] { run.Icmp.Ping(); });
    // Blocks until the first echo is reported, which puts the run inside its long pause.
    run.Reported.get_future().wait();
    platform::RequestStop();
    // Ping must return long before its ten-minute pause would end, and the second echo is never
    // sent.
    QCOMPARE(ran.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    QCOMPARE(run.Platform.Sends().size(), size_t{1});
}

void TestPqICMP::workerPauseDeliversPostedEvents_data()
{
    QTest::addColumn<bool>("sweepWorker");
    QTest::newRow("Qt's own event dispatcher") << false;
    QTest::newRow("a sweep worker's event dispatcher") << true;
}

void TestPqICMP::workerPauseDeliversPostedEvents()
{
    QFETCH(bool, sweepWorker);
    LongPause run;
    // Ping is the worker thread's whole body; it never enters an event loop of its own, so any
    // delivery has to come from the pause.
    std::unique_ptr<QThread> worker(QThread::create([&] { run.Icmp.Ping(); }));
    if (sweepWorker)
        worker->setEventDispatcher(platform::WorkerEventDispatcher::Create());
    QObject receiver;
    // The receiver now belongs to the worker, so the queued call below can only run on that
    // thread.
    receiver.moveToThread(worker.get());
    worker->start();
    run.Reported.get_future().wait();

    std::atomic<bool> delivered{false};
    QMetaObject::invokeMethod(
        &receiver, [&] { delivered = true; }, Qt::QueuedConnection);
    // The call is delivered while the worker is paused, so the pause processes that thread's
    // posted events with either dispatcher.
    QTRY_VERIFY(delivered);
    // The worker is still running, which shows the delivery came from inside the pause and not
    // from a finished run.
    QVERIFY(!worker->isFinished());
    platform::RequestStop();
    QVERIFY(worker->wait(60000));
    QCOMPARE(run.Platform.Sends().size(), size_t{1});
}

void TestPqICMP::messageStrings_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // A status of 0 has no text.
    QTest::newRow("answered") << 0 << "";
    QTest::newRow("unknown host") << -1 << "Unknown host";
    // 11001 through 11022 form a run of library statuses with texts, and 11050 and 11255 are
    // covered singly; 11023 just past the run, socket errors such as 10060, and negative statuses
    // other than -1 all give an empty string.
    QTest::newRow("first library status") << 11001 << "Buffer too small";
    QTest::newRow("timed out") << 11010 << "Request timed out";
    QTest::newRow("ttl expired") << 11013 << "TTL expired in transit";
    QTest::newRow("last of the run") << 11022 << "IP Unload";
    QTest::newRow("general failure") << 11050 << "General failure";
    QTest::newRow("pending") << 11255 << "Pending";
    QTest::newRow("just past the run") << 11023 << "";
    QTest::newRow("socket error") << 10060 << "";
    QTest::newRow("other negative") << -2 << "";
}

void TestPqICMP::messageStrings()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    ScriptedPlatform platform;
    // A platform must exist for the component to be built, even though only its message table is
    // used here.
    TPqICMP icmp(nullptr);
    QCOMPARE(QString::fromStdString(icmp.GetMessageString(status)), text);
}

QTEST_GUILESS_MAIN(TestPqICMP)
#include "tst_pqicmp.moc"
