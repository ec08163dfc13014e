// The echo component on real ICMP sockets, against loopback addresses (the
// whole of 127.0.0.0/8 answers on Linux).
#include "echo/PqICMP.h"
#include "tests/support/EchoSockets.h"
#include "tests/support/LoopbackHosts.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Report {
    int32_t Status;
    std::string Address;
    uint8_t Ttl;
    int32_t Rtt;
    int64_t RttMicroseconds;
};

// Builds a component, or skips the test where this machine opens no ICMP socket.
std::unique_ptr<TPqICMP> EchoComponent(QObject *owner, std::vector<Report> &reports)
{
    auto icmp = std::make_unique<TPqICMP>(owner);
    icmp->OnReply = [&reports](QObject *sender, int32_t status, const std::string &address, int32_t rtt, uint8_t ttl) {
        reports.push_back({status, address, ttl, rtt, static_cast<TPqICMP *>(sender)->CurrentReport().RttMicroseconds});
    };
    return icmp;
}

} // namespace

class TestEchoLoopback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const QString why = WhyNoEchoSockets(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void answered_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("echoes");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<QString>("from"); // a wildcard pattern

        QTest::newRow("spaces round the address") << "  127.0.0.1 " << 3 << 100 << 2000 << 64 << "127.0.0.1";
        QTest::newRow("the local host's name") << "localhost" << 1 << 0 << 5000 << 64 << "127.*";
        QTest::newRow("largest IPv4 echo") << "127.0.0.2" << 1 << 0 << 5000 << 65507 << "127.0.0.2";
    }

    // Every echo is answered by the loopback host, with the kernel's TTL.
    void answered()
    {
        QFETCH(QString, address);
        QFETCH(int, echoes);
        QFETCH(int, delay);
        QFETCH(int, timeout);
        QFETCH(int, blockSize);
        QFETCH(QString, from);

        std::vector<Report> reports;
        auto icmp = EchoComponent(nullptr, reports);
        icmp->Address = address.toStdString();
        icmp->NumberOfPings = echoes;
        icmp->Delay = delay;
        icmp->Timeout = timeout;
        icmp->BlockSize = blockSize;
        icmp->Ping();

        QCOMPARE(reports.size(), size_t(echoes));
        const QRegularExpression answerer = QRegularExpression::fromWildcard(from);
        for (const auto &report : reports) {
            QCOMPARE(report.Status, 0);
            QVERIFY2(answerer.match(QString::fromStdString(report.Address)).hasMatch(), report.Address.c_str());
            QCOMPARE(report.Ttl, uint8_t{64});
            // The finer round trip is the same one: its whole milliseconds
            // are what the window shows.
            QCOMPARE(report.RttMicroseconds / 1000, int64_t{report.Rtt});
        }
        // Measured finer than whole milliseconds: a loopback echo takes some
        // microseconds, never exactly a whole number of milliseconds over
        // every echo.
        QVERIFY(std::any_of(reports.begin(), reports.end(),
                            [](const Report &report) { return report.RttMicroseconds % 1000 != 0; }));
    }

    // Each component sees only its own host's replies, although every
    // socket is open at the same time.
    void manyComponentsAtOnce()
    {
        constexpr int Hosts = 256;
        QObject owner;
        std::vector<std::vector<Report>> reports(Hosts);
        std::vector<std::unique_ptr<TPqICMP>> components;
        for (int i = 0; i < Hosts; ++i) {
            components.push_back(EchoComponent(&owner, reports[i]));
            components.back()->Address = LoopbackHost(i);
            components.back()->NumberOfPings = 3;
            components.back()->Delay = 50;
            components.back()->Timeout = 5000;
        }
        std::latch start(Hosts);
        std::vector<std::thread> workers;
        for (int i = 0; i < Hosts; ++i)
            workers.emplace_back([&, i] {
                start.arrive_and_wait();
                components[i]->Ping();
            });
        for (auto &worker : workers)
            worker.join();

        for (int i = 0; i < Hosts; ++i) {
            QCOMPARE(reports[i].size(), size_t{3});
            for (const auto &report : reports[i]) {
                QCOMPARE(report.Status, 0);
                QCOMPARE(report.Address, LoopbackHost(i));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestEchoLoopback)
#include "tst_echoloopback.moc"
