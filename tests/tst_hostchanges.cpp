// The outcome of a host's sweep, the changes a watch finds between sweeps,
// and the lines that tell them.
#include "app/sweep/ChangeEvent.h"
#include "app/sweep/HostState.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

namespace {

const QStringList StateWords{QStringLiteral("up"), QStringLiteral("degraded"), QStringLiteral("down"),
                             QStringLiteral("unknown")};

THostState StateOf(const QString &word) { return static_cast<THostState>(StateWords.indexOf(word)); }

// "host=state" for each host of a sweep.
std::vector<THostOutcome> Sweep(const QStringList &hosts)
{
    std::vector<THostOutcome> sweep;
    for (const QString &host : hosts) {
        const QStringList parts = host.split(QLatin1Char('='));
        sweep.push_back({parts[0].toStdString(), "note of " + parts[0].toStdString(), StateOf(parts[1])});
    }
    return sweep;
}

// "row host note old>new" for each change, comma-separated.
QString Shown(const std::vector<THostChange> &changes)
{
    QStringList shown;
    for (const THostChange &change : changes)
        shown << QStringLiteral("%1 %2 %3 %4>%5")
                     .arg(change.Row)
                     .arg(QString::fromStdString(change.Host), QString::fromStdString(change.Note),
                          QString::fromStdString(HostStateName(change.Old)),
                          QString::fromStdString(HostStateName(change.New)));
    return shown.join(QLatin1Char(','));
}

// 12:04:05.678 in Japan, where the hosts' notes are written.
const QDateTime SeenAt(QDate(2026, 1, 2), QTime(12, 4, 5, 678), QTimeZone(9 * 3600));
const QString SeenAtUtc = QStringLiteral("2026-01-02T03:04:05.678Z");

} // namespace

class TestHostChanges : public QObject {
    Q_OBJECT

private slots:
    void state_data();
    void state();
    void changes_data();
    void changes();
    void eventTime_data();
    void eventTime();
    void eventLines_data();
    void eventLines();
};

void TestHostChanges::state_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("answered");
    QTest::addColumn<bool>("unknownName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("every echo answered") << 4 << 4 << false << "up";
    QTest::newRow("one answered of four") << 4 << 1 << false << "degraded";
    QTest::newRow("one lost of four") << 4 << 3 << false << "degraded";
    QTest::newRow("none answered") << 4 << 0 << false << "down";
    QTest::newRow("a count of 0 sent nothing") << 0 << 0 << false << "down";
    QTest::newRow("name resolved nowhere") << 4 << 0 << true << "unknown";
    QTest::newRow("unknown name whatever was counted") << 4 << 4 << true << "unknown";
}

void TestHostChanges::state()
{
    QFETCH(int, sent);
    QFETCH(int, answered);
    QFETCH(bool, unknownName);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(HostStateName(HostStateOf(sent, answered, unknownName))), expected);
}

void TestHostChanges::changes_data()
{
    QTest::addColumn<QList<QStringList>>("sweeps");
    // What each sweep's update returns, in order.
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("the first sweep is the baseline") << QList<QStringList>{{"a=down", "b=unknown"}} << QStringList{""};
    QTest::newRow("down, staying down, back up")
        << QList<QStringList>{{"a=up", "b=up"}, {"a=up", "b=down"}, {"a=up", "b=down"}, {"a=up", "b=up"}}
        << QStringList{"", "2 b note of b up>down", "", "2 b note of b down>up"};
    QTest::newRow("several at once, in the list's order")
        << QList<QStringList>{{"a=up", "b=up", "c=up"}, {"a=down", "b=up", "c=unknown"}}
        << QStringList{"", "1 a note of a up>down,3 c note of c up>unknown"};
    QTest::newRow("degraded is an outcome of its own")
        << QList<QStringList>{{"a=up"}, {"a=degraded"}, {"a=down"}, {"a=degraded"}}
        << QStringList{"", "1 a note of a up>degraded", "1 a note of a degraded>down", "1 a note of a down>degraded"};
    QTest::newRow("one host text at two places, apart")
        << QList<QStringList>{{"x=up", "x=up"}, {"x=up", "x=down"}} << QStringList{"", "2 x note of x up>down"};
    QTest::newRow("other host text at a place starts again")
        << QList<QStringList>{{"a=up", "b=up"}, {"c=down", "b=up"}, {"c=up", "b=up"}}
        << QStringList{"", "", "1 c note of c down>up"};
}

void TestHostChanges::changes()
{
    QFETCH(QList<QStringList>, sweeps);
    QFETCH(QStringList, expected);

    THostStateTracker tracker;
    QStringList found;
    for (const QStringList &sweep : sweeps)
        found << Shown(tracker.Update(Sweep(sweep)));
    QCOMPARE(found, expected);
}

void TestHostChanges::eventTime_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in Japan") << SeenAt << SeenAtUtc;
    QTest::newRow("whole second keeps its milliseconds")
        << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()) << "2026-01-02T03:04:05.000Z";
    QTest::newRow("a day earlier in UTC")
        << QDateTime(QDate(2026, 1, 1), QTime(8, 0, 0, 1), QTimeZone(9 * 3600)) << "2025-12-31T23:00:00.001Z";
}

void TestHostChanges::eventTime()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);

    QCOMPARE(QString::fromStdString(EventTime(time)), expected);
}

void TestHostChanges::eventLines_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("textHost");
    QTest::addColumn<QString>("textNote");
    // As the JSON gives them back.
    QTest::addColumn<QString>("jsonHost");
    QTest::addColumn<QString>("jsonNote");

    QTest::newRow("plain") << QByteArray("198.18.1.2") << QByteArray("router") << "198.18.1.2"
                           << "router"
                           << "198.18.1.2"
                           << "router";
    QTest::newRow("Japanese") << QByteArray("サーバー") << QByteArray("本社 3F 🖧") << "サーバー"
                              << "本社 3F 🖧"
                              << "サーバー"
                              << "本社 3F 🖧";
    const QString controls = QStringLiteral("a\tb\nc\rd\x01"
                                            "e\\f\x7F") +
                             QChar(0x85) + QChar(0x2028) + QStringLiteral("g\"h");
    QTest::newRow("control characters in the note") << QByteArray("host") << controls.toUtf8() << "host"
                                                    << "a\\tb\\nc\\rd\\x01e\\\\f\\x7f\\x85\\u2028g\"h"
                                                    << "host" << controls;
    QTest::newRow("not UTF-8") << QByteArray("bad\xFF\xFEhost") << QByteArray("\x82\xA0") << "bad\uFFFD\uFFFDhost"
                               << "\uFFFD\uFFFD"
                               << "bad\uFFFD\uFFFDhost"
                               << "\uFFFD\uFFFD";
}

void TestHostChanges::eventLines()
{
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, note);
    QFETCH(QString, textHost);
    QFETCH(QString, textNote);
    QFETCH(QString, jsonHost);
    QFETCH(QString, jsonNote);

    const THostChange change{7, host.toStdString(), note.toStdString(), THostState::Up, THostState::Degraded};

    QCOMPARE(QString::fromStdString(ChangeEventText(change, SeenAt)),
             QStringList({SeenAtUtc, textHost, textNote, QStringLiteral("up → degraded")}).join(QLatin1Char('\t')));

    const QByteArray json = QByteArray::fromStdString(ChangeEventJson(change, SeenAt));
    QVERIFY2(!json.contains('\n') && !json.contains('\r'), json.constData());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonObject expected{{"time", SeenAtUtc}, {"host", jsonHost},  {"note", jsonNote},
                               {"old", "up"},       {"new", "degraded"}, {"row", 7}};
    QCOMPARE(document.object(), expected);
}

QTEST_GUILESS_MAIN(TestHostChanges)
#include "tst_hostchanges.moc"
