// The control file through the real window: start-up, restart and close.
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "platform/files/FileStream.h"
#include "settings/ControlFile.h"
#include "settings/ControlFileKeeper.h"
#include "settings/MonitorSettings.h"
#include "tests/support/FileOwnership.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Nobody.h"
#include "tests/support/OtherInstance.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/WindowDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Action = std::function<void()>;
Q_DECLARE_METATYPE(Action)

namespace {

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A file as the writer makes it: 500 x 300 on the screen, narrow columns,
// settings off their defaults, hosts out of order.
TControlFileContent Stored()
{
    TControlFileContent content;
    content.Height = 300;
    content.Width = 500;
    content.Top = ScreenArea().top() + 30;
    content.Left = ScreenArea().left() + 40;
    content.ColWidths = {30, 40, 50, 60, 70};
    content.Settings = {3, 0, 1500, 32, 300, 5, true, false};
    content.Hosts = {{"zeta.example", "\x94\xF5\x8Dl\x81`"}, {"10.0.0.1", ""}, {"alpha", "[Exec]"}};
    return content;
}

// The stored file with a host list of its own.
TControlFileContent StoredWithHosts(int count)
{
    TControlFileContent content = Stored();
    content.Hosts.clear();
    for (int i = 0; i < count; ++i)
        content.Hosts.push_back({"host" + std::to_string(i), "note" + std::to_string(i)});
    return content;
}

QByteArray BytesOf(const TControlFileContent &content)
{
    return QByteArray::fromStdString(ControlFileLines(content).Text());
}

void WriteFile(const QByteArray &bytes, const char *name = ControlFile)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const char *name = ControlFile)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The notice of a copy kept beside the control file.
// A close whose save failed: the error, then the full path it wrote to.
QString SaveFailure(const QString &error)
{
    return "error: " + error + "\n書き込み先: " + QDir::currentPath() + "/quorvel.ini";
}

QString KeptNotice()
{
    return "message: コントロールファイル quorvel.ini には読み込んでいない内容があったため、上書きする前の内容を " +
           QDir::current().absoluteFilePath(ControlFileCopy) + " に残しました。";
}

// What the writer should make of the window as it stands.
TControlFileContent ContentOf(TMainForm &form)
{
    TControlFileContent content;
    // The window by its outer rectangle, frame included.
    const QRect outer = form.frameGeometry();
    content.Height = outer.height();
    content.Width = outer.width();
    content.Top = outer.top();
    content.Left = outer.left();
    for (int column = 0; column < StoredColumns; ++column)
        content.ColWidths[static_cast<size_t>(column)] = form.MainViewSGrid->ColWidth(column);
    content.Settings = MonitorSettings;
    for (int row = 1; row <= HostRowCount(form); ++row)
        content.Hosts.push_back({form.MainViewSGrid->Cell(HostColumn, row), form.MainViewSGrid->Cell(NoteColumn, row)});
    return content;
}

std::vector<TControlFileHost> HostRows(TMainForm &form) { return ContentOf(form).Hosts; }

QStringList Entries() { return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

void Show(TMainForm &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace

class TestControlFileWindow : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        MonitorSettings = TMonitorSettings{};
        platform::Application::StartRecording();
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        QVERIFY(QDir::setCurrent(Dir->path()));
    }
    void cleanup()
    {
        Other.reset();
        Holder.reset();
        platform::Application::StopRecording();
        QDir::setCurrent(QDir::tempPath());
        Dir.reset();
    }

    void startsWithoutFileAndWritesAtClose_data();
    void startsWithoutFileAndWritesAtClose();
    void restartRestoresEverything();
    void storedPositionOffScreenIsCentred_data();
    void storedPositionOffScreenIsCentred();
    void extremeGeometryWithinTheScreen_data();
    void extremeGeometryWithinTheScreen();
    void columnWidthsAsStored_data();
    void columnWidthsAsStored();
    void longBadValueNamedByItsStart();
    void execStartsSweepBeforeShow();
    void malformedNumberStopsStartUp();
    void hostsBeyondMaxHostsLeftOutWithNotice();
    void unwritableFileKeepsWindowOpen();
    void fullDiskKeepsOldFile();
    void keepsWhatWasNotRead_data();
    void keepsWhatWasNotRead();
    void instancesStartedTogetherBothRead_data();
    void instancesStartedTogetherBothRead();
    void keptCopyToldOnceWhenTheWriteFails();
    void noCopyNoOverwrite();
    void anotherUsersLinkRefused();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<platform::TFileStream> Holder;
    std::unique_ptr<OtherInstance> Other;
};

void TestControlFileWindow::startsWithoutFileAndWritesAtClose_data()
{
    QTest::addColumn<bool>("closeBox"); // else the exit button
    QTest::newRow("exit button") << false;
    QTest::newRow("close box") << true;
}

void TestControlFileWindow::startsWithoutFileAndWritesAtClose()
{
    QFETCH(bool, closeBox);
    TMainForm form;
    QCOMPARE(form.size(), QSize(450, 274));
    QCOMPARE(form.MainViewSGrid->RowCount(), 2);
    QVERIFY(!form.pingTimer->isActive());
    Show(form);
    QCOMPARE(form.frameGeometry().center(), ScreenArea().center());

    TControlFileContent expected;
    expected.Height = 274;
    expected.Width = 450;
    expected.Top = form.y();
    expected.Left = form.x();
    expected.ColWidths = {120, 120, 120, 120, 120};
    if (closeBox)
        QVERIFY(form.windowHandle()->close());
    else
        form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), BytesOf(expected));
    QCOMPARE(Entries(), QStringList{ControlFile});
    QCOMPARE(platform::Application::Messages(), QStringList{});
}

void TestControlFileWindow::restartRestoresEverything()
{
    const QByteArray file = BytesOf(Stored());
    WriteFile(file);
    TMainForm form;
    QCOMPARE(form.size(), QSize(500, 300));
    for (int column = 0; column < StoredColumns; ++column)
        QCOMPARE(form.MainViewSGrid->ColWidth(column), Stored().ColWidths[static_cast<size_t>(column)]);
    // The filler column was fitted after the widths came in.
    QCOMPARE(form.MainViewSGrid->ColWidth(FillerColumn), form.MainViewSGrid->width() - 250);
    QCOMPARE(form.MainViewSGrid->RowCount(), 5);
    QCOMPARE(HostRows(form), Stored().Hosts);
    for (int column = SuccessColumn; column <= MessageColumn; ++column)
        QCOMPARE(form.MainViewSGrid->Cell(column, 1), std::string());
    QCOMPARE(MonitorSettings.pingTTL, 300);
    QVERIFY(form.pingTimer->isActive());
    QCOMPARE(form.pingTimer->interval(), 5 * 60000);
    QCOMPARE(form.PendingCount, 0);

    Show(form);
    QCOMPARE(form.pos(), QPoint(Stored().Left, Stored().Top));
    QCOMPARE(form.frameGeometry().size(), QSize(500, 300));
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), file);
    QCOMPARE(Entries(), QStringList{ControlFile});
    QCOMPARE(platform::Application::Messages(), QStringList{});
}

void TestControlFileWindow::storedPositionOffScreenIsCentred_data()
{
    QTest::addColumn<QPoint>("stored"); // left, top

    QTest::newRow("off every screen") << QPoint(-5000, -5000);
    QTest::newRow("over the right edge") << QPoint(ScreenArea().right() - 100, ScreenArea().top());
    QTest::newRow("below the bottom") << QPoint(ScreenArea().left(), ScreenArea().bottom() - 10);
}

void TestControlFileWindow::storedPositionOffScreenIsCentred()
{
    QFETCH(QPoint, stored);
    TControlFileContent content = Stored();
    content.Left = stored.x();
    content.Top = stored.y();
    WriteFile(BytesOf(content));
    TMainForm form;
    Show(form);
    QCOMPARE(form.frameGeometry().size(), QSize(500, 300));
    // Qt's offscreen platform lands a window that was moved before its first
    // show a pixel or two off when it is centred then.
    QVERIFY2(
        (form.frameGeometry().center() - ScreenArea().center()).manhattanLength() <= 4,
        qPrintable(
            QString("centre %1,%2").arg(form.frameGeometry().center().x()).arg(form.frameGeometry().center().y())));
}

void TestControlFileWindow::extremeGeometryWithinTheScreen_data()
{
    QTest::addColumn<QList<int>>("stored"); // height, width, top, left
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("placed"); // at the stored position, else centred

    const QRect screen = ScreenArea();
    const QList<int> usual{300, 500, screen.top() + 30, screen.left() + 40};
    const auto with = [&usual](int index, int value) {
        QList<int> stored = usual;
        stored[index] = value;
        return stored;
    };
    QTest::newRow("[Height] largest") << with(0, INT32_MAX) << QSize(500, screen.height()) << false;
    QTest::newRow("[Height] smallest") << with(0, INT32_MIN) << QSize(500, 274) << true;
    QTest::newRow("[Height] 0") << with(0, 0) << QSize(500, 274) << true;
    QTest::newRow("[Width] largest") << with(1, INT32_MAX) << QSize(screen.width(), 300) << false;
    QTest::newRow("[Width] smallest") << with(1, INT32_MIN) << QSize(450, 300) << true;
    QTest::newRow("[Top] largest") << with(2, INT32_MAX) << QSize(500, 300) << false;
    QTest::newRow("[Top] smallest") << with(2, INT32_MIN) << QSize(500, 300) << false;
    QTest::newRow("[Left] largest") << with(3, INT32_MAX) << QSize(500, 300) << false;
    QTest::newRow("[Left] smallest") << with(3, INT32_MIN) << QSize(500, 300) << false;
    QTest::newRow("all largest") << QList<int>(4, INT32_MAX) << screen.size() << false;
    QTest::newRow("all smallest") << QList<int>(4, INT32_MIN) << QSize(450, 274) << false;
    QTest::newRow("the whole screen from its corner")
        << QList<int>{INT32_MAX, INT32_MAX, screen.top(), screen.left()} << screen.size() << true;
}

// Whatever the file holds, the window opens within the screen: a size
// brought within it, frame included, and a position only where the whole
// window shows.
void TestControlFileWindow::extremeGeometryWithinTheScreen()
{
    QFETCH(QList<int>, stored);
    QFETCH(QSize, size);
    QFETCH(bool, placed);
    TControlFileContent content = Stored();
    content.Height = stored[0];
    content.Width = stored[1];
    content.Top = stored[2];
    content.Left = stored[3];
    WriteFile(BytesOf(content));
    TMainForm form;
    QCOMPARE(form.size(), size);
    Show(form);
    QCOMPARE(form.frameGeometry().size(), size);
    if (placed)
        QCOMPARE(form.pos(), QPoint(stored[3], stored[2]));
    else
        QVERIFY((form.frameGeometry().center() - ScreenArea().center()).manhattanLength() <= 4);
    QCOMPARE(platform::Application::Messages(), QStringList{});
}

void TestControlFileWindow::columnWidthsAsStored_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown"); // pixels, 0 for a hidden column
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("written");

    const int screen = ScreenArea().width();
    QTest::newRow("largest") << INT32_MAX << screen << false << screen;
    QTest::newRow("past what a header section holds") << 1048576 << screen << false << screen;
    QTest::newRow("one past the screen") << screen + 1 << screen << false << screen;
    QTest::newRow("the screen's width") << screen << screen << false << screen;
    QTest::newRow("16") << 16 << 16 << false << 16;
    QTest::newRow("15") << 15 << 15 << false << 15;
    QTest::newRow("5") << 5 << 5 << false << 5;
    QTest::newRow("0, a column of no width") << 0 << 0 << false << 0;
    QTest::newRow("-1 hides") << -1 << 0 << true << -1;
    QTest::newRow("-5 hides") << -5 << 0 << true << -5;
    QTest::newRow("smallest hides") << INT32_MIN << 0 << true << INT32_MIN;
}

// A stored column width is taken to the pixel, at most the screen's width
// so that its right border can always be brought into view; a negative one
// hides the column. The filler column ends at the grid's right edge, fitted
// without overflow whatever the five add up to, and the close writes the
// widths back as they were read.
void TestControlFileWindow::columnWidthsAsStored()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(bool, hidden);
    QFETCH(int, written);
    TControlFileContent content = Stored();
    content.ColWidths.fill(stored);
    WriteFile(BytesOf(content));
    TMainForm form;
    Show(form);
    platform::TStringGrid &grid = *form.MainViewSGrid;
    const QHeaderView &header = *grid.horizontalHeader();
    for (int column = 0; column < StoredColumns; ++column) {
        QCOMPARE(grid.ColWidth(column), written);
        QCOMPARE(header.sectionSize(column), shown);
        QCOMPARE(header.isSectionHidden(column), hidden);
    }
    const bool fits = StoredColumns * int64_t{shown} < grid.width();
    if (fits)
        QCOMPARE(header.length(), grid.width());
    for (const int change : {-10, 25}) {
        form.resize(form.width() + change, form.height());
        QTRY_COMPARE(grid.width(), form.width() - 66);
        if (fits)
            QCOMPARE(header.length(), grid.width());
    }

    TControlFileContent expected = ContentOf(form);
    expected.ColWidths.fill(written);
    form.ExitBtn->click();
    QCOMPARE(ReadFile(), BytesOf(expected));
    QCOMPARE(platform::Application::Messages(), QStringList{});
}

// A value line of a megabyte that is no integer is named by its start, so
// that the error box shows a line.
void TestControlFileWindow::longBadValueNamedByItsStart()
{
    const QByteArray value(ControlFileSizeLimit - 100, '9');
    WriteFile("[Height]\r\n300\r\n[pingWait]\r\n" + value + "\r\n");
    QElapsedTimer timer;
    timer.start();
    TMainForm form;
    qInfo("start-up with a %lld-byte bad value took %lld ms", qlonglong(value.size()), timer.elapsed());
    const QStringList messages = platform::Application::Messages();
    QCOMPARE(messages.size(), 1);
    const QString start = "error: '" + QString(64, QLatin1Char('9'));
    QCOMPARE(messages.first(), start + QStringLiteral("…' は整数ではありません."));
    QCOMPARE(form.height(), 300);
}

void TestControlFileWindow::execStartsSweepBeforeShow()
{
    ScriptedPlatform platform;
    WriteFile("[Exec]\r\n1\r\n[pingWait]\r\n0\r\n[Hosts]\r\n10.0.0.1\r\nnote\r\n[end]\r\n");
    TMainForm form;
    QVERIFY(!form.isVisible());
    QCOMPARE(form.PendingCount, 1);
    QVERIFY(!form.RetrieveBtn->isEnabled());
    QCOMPARE(form.MainViewSGrid->Cell(MessageColumn, 1), std::string("Ping!"));
    QVERIFY(WaitForSweepEnd(form));
    QCOMPARE(form.MainViewSGrid->Cell(MessageColumn, 1), std::string("10.0.0.1"));
    QCOMPARE(platform.Sends().size(), size_t{1});
}

void TestControlFileWindow::malformedNumberStopsStartUp()
{
    ScriptedPlatform platform;
    WriteFile("[Width]\r\n500\r\n[ColWidth0]\r\n10\r\n[ColWidth1]\r\n10\r\n[ColWidth2]\r\n10\r\n[ColWidth3]\r\n10\r\n"
              "[ColWidth4]\r\n10\r\n[AutoExec]\r\n1\r\n[Exec]\r\n1\r\n"
              "[Hosts]\r\nzeta\r\nn1\r\nalpha\r\nn2\r\n\r\n\r\n\r\n"
              "[pingCount]\r\nabc\r\n[pingWait]\r\n5\r\n[Hosts]\r\nlater\r\nn3\r\n");
    TMainForm form;
    QCOMPARE(platform::Application::Messages(), QStringList{"error: 'abc' は整数ではありません."});
    // The steps after the read did not run: no filler fit (the first show's
    // resize will fit it), no timer, no sweep.
    QCOMPARE(form.MainViewSGrid->ColWidth(FillerColumn), 120);
    Show(form);
    QCOMPARE(form.frameGeometry().width(), 500);
    QCOMPARE(HostRows(form), (std::vector<TControlFileHost>{{"zeta", "n1"}, {"alpha", "n2"}}));
    QVERIFY(MonitorSettings.AutoExec);
    QVERIFY(MonitorSettings.Exec);
    QCOMPARE(MonitorSettings.pingWait, 1000);
    QVERIFY(!form.pingTimer->isActive());
    QCOMPARE(form.PendingCount, 0);
    QVERIFY(form.RetrieveBtn->isEnabled());
    QCOMPARE(form.MainViewSGrid->Cell(MessageColumn, 1), std::string());
    QVERIFY(platform.Sends().empty());
}

void TestControlFileWindow::hostsBeyondMaxHostsLeftOutWithNotice()
{
    QByteArray file = "[AutoExec]\r\n1\r\n[Hosts]\r\n";
    for (int i = 0; i < 300; ++i)
        file += "h" + QByteArray::number(i) + "\r\nn\r\n";
    WriteFile(file + "[end]\r\n");
    TMainForm form;
    QCOMPARE(form.MainViewSGrid->RowCount(), MaxHosts + 2);
    QCOMPARE(form.MainViewSGrid->Cell(HostColumn, MaxHosts), std::string("h255"));
    QCOMPARE(form.MainViewSGrid->Cell(HostColumn, MaxHosts + 1), std::string());
    // The start-up carried on after the read.
    QVERIFY(form.pingTimer->isActive());
    // The notice waits for the window.
    QCoreApplication::processEvents();
    QCOMPARE(platform::Application::Messages(), QStringList{});
    Show(form);
    const QString notice =
        "message: ホストは 256 件までです。コントロールファイルにある残りの 44 件は読み込みませんでした。";
    QTRY_COMPARE(platform::Application::Messages(), QStringList{notice});
    form.hide();
    Show(form);
    QCoreApplication::processEvents();
    QCOMPARE(platform::Application::Messages(), QStringList{notice});
}

void TestControlFileWindow::unwritableFileKeepsWindowOpen()
{
    QVERIFY(QDir().mkdir(ControlFile));
    TMainForm form;
    QCOMPARE(platform::Application::Messages(), QStringList{"error: ファイル quorvel.ini は開けません."});
    QCOMPARE(form.size(), QSize(450, 274));
    Show(form);

    form.ExitBtn->click();
    QVERIFY(form.isVisible());
    QCOMPARE(platform::Application::Messages(), (QStringList{"error: ファイル quorvel.ini は開けません.",
                                                             SaveFailure("ファイル quorvel.ini を作成できません.")}));
    QVERIFY(QFileInfo(ControlFile).isDir());

    QVERIFY(QDir().rmdir(ControlFile));
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
}

void TestControlFileWindow::fullDiskKeepsOldFile()
{
    const QByteArray old = BytesOf(Stored());
    WriteFile(old);
    TMainForm form;
    Show(form);
    MonitorSettings.pingCount = 9;
    {
        const FileSizeLimit limit(64);
        form.ExitBtn->click();
    }
    QVERIFY(form.isVisible());
    QCOMPARE(platform::Application::Messages(), QStringList{SaveFailure("ストリームへの書き込みエラー.")});
    QCOMPARE(ReadFile(), old);
    QCOMPARE(Entries(), QStringList{ControlFile});

    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
    QVERIFY(ReadFile().contains("[pingCount]\r\n9\r\n"));
}

void TestControlFileWindow::keepsWhatWasNotRead_data()
{
    QTest::addColumn<Action>("beforeStart");
    QTest::addColumn<Action>("whileOpen");
    QTest::addColumn<QStringList>("startMessages");
    QTest::addColumn<QByteArray>("kept"); // the copy the close makes
    QTest::addColumn<bool>("otherOwner"); // the file is another user's, 0640

    const Action nothing = [] {};
    const QByteArray fiftyHosts = BytesOf(StoredWithHosts(50));

    QByteArray mistyped = fiftyHosts;
    mistyped.replace("[pingWait]\r\n0\r\n", "[pingWait]\r\n1OOO\r\n");
    QTest::newRow("a mistyped value above [Hosts], in a private file") << Action([=] {
        WriteFile(mistyped);
        QVERIFY(QFile::setPermissions(ControlFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }) << nothing << QStringList{"error: '1OOO' は整数ではありません."} << mistyped
                                                                       << false;
    QTest::newRow("a mistyped value above [Hosts], in another user's file")
        << Action([=] { WriteFile(mistyped); }) << nothing << QStringList{"error: '1OOO' は整数ではありません."}
        << mistyped << true;

    const QByteArray tooMany = BytesOf(StoredWithHosts(300));
    QTest::newRow("more hosts than the table holds")
        << Action([=] { WriteFile(tooMany); }) << nothing
        << QStringList{"message: ホストは 256 件までです。コントロールファイルにある残りの 44 "
                       "件は読み込みませんでした。"}
        << tooMany << false;

    const QByteArray tooLarge = fiftyHosts + QByteArray(ControlFileSizeLimit + 1 - fiftyHosts.size(), '\n');
    QTest::newRow("larger than the reader takes")
        << Action([=] { WriteFile(tooLarge); }) << nothing
        << QStringList{"error: ファイル quorvel.ini は 1048577 バイトあり、読み込める大きさ 1048576 "
                       "バイトを超えています."}
        << tooLarge << false;

    QTest::newRow("locked by another program all through the start-up") << Action([=, this] {
        WriteFile(fiftyHosts);
        Holder = std::make_unique<platform::TFileStream>(ControlFile);
    }) << Action([this] { Holder.reset(); }) << QStringList{"error: ファイル quorvel.ini は開けません."}
                                                                        << fiftyHosts << false;

    // The conservative way: what this run did not read is kept, not taken.
    QTest::newRow("saved over by another instance after the read")
        << Action([] { WriteFile(BytesOf(Stored())); }) << Action([=] { WriteFile(fiftyHosts); }) << QStringList{}
        << fiftyHosts << false;
    QTest::newRow("saved over by another instance while this one closes")
        << Action([] { WriteFile(BytesOf(Stored())); })
        << Action([=, this] { Other = std::make_unique<OtherInstance>(ControlFile, fiftyHosts.toStdString()); })
        << QStringList{} << fiftyHosts << false;
    QTest::newRow("made by another instance after a start without one")
        << nothing << Action([=] { WriteFile(fiftyHosts); }) << QStringList{} << fiftyHosts << false;
}

// Whatever of the file this run did not take in is kept, byte for byte and
// with the file's permissions (and, saved by root, its owner and group),
// beside it before the first save writes it anew, in place of an older copy;
// the operator is told once where it is. The file keeps them too.
void TestControlFileWindow::keepsWhatWasNotRead()
{
    QFETCH(Action, beforeStart);
    QFETCH(Action, whileOpen);
    QFETCH(QStringList, startMessages);
    QFETCH(QByteArray, kept);
    QFETCH(bool, otherOwner);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("files of another user need root");
    WriteFile("an older copy\r\n", ControlFileCopy);
    beforeStart();
    if (otherOwner) {
        QCOMPARE(::chown(ControlFile, NobodyId, NobodyId), 0);
        QCOMPARE(::chmod(ControlFile, 0640), 0);
    }

    TMainForm form;
    Show(form);
    QTRY_COMPARE(platform::Application::Messages(), startMessages);
    whileOpen();
    const QString ownership = OwnershipOf(ControlFile);
    form.ExitBtn->click();
    Other.reset();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(ControlFileCopy), kept);
    QCOMPARE(OwnershipOf(ControlFileCopy), ownership);
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
    QCOMPARE(OwnershipOf(ControlFile), ownership);
    const QStringList told = startMessages + QStringList{KeptNotice()};
    QCOMPARE(platform::Application::Messages(), told);
    QCOMPARE(Entries(), (QStringList{ControlFile, ControlFileCopy}));

    // The next close finds the file as this run wrote it.
    Show(form);
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(ControlFileCopy), kept);
    QCOMPARE(platform::Application::Messages(), told);
}

void TestControlFileWindow::instancesStartedTogetherBothRead_data()
{
    QTest::addColumn<bool>("othersSave"); // else the other reads

    QTest::newRow("the other reading") << false;
    QTest::newRow("the other saving its hosts") << true;
}

// Another instance holds the file while this one starts: this one waits
// for it and reads the whole file as the other left it, so its close has
// nothing to keep.
void TestControlFileWindow::instancesStartedTogetherBothRead()
{
    QFETCH(bool, othersSave);
    WriteFile(BytesOf(Stored()));
    const TControlFileContent found = othersSave ? StoredWithHosts(50) : Stored();
    auto other = othersSave ? std::make_unique<OtherInstance>(ControlFile, BytesOf(found).toStdString())
                            : std::make_unique<OtherInstance>(ControlFile);

    TMainForm form;
    QVERIFY(other->LetGo());
    other.reset();
    QCOMPARE(platform::Application::Messages(), QStringList{});
    QCOMPARE(HostRows(form), found.Hosts);
    QCOMPARE(MonitorSettings.pingTTL, 300);
    Show(form);
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
    QCOMPARE(Entries(), QStringList{ControlFile});
    QCOMPARE(platform::Application::Messages(), QStringList{});
}

// The copy is made and told of even when writing the file after it fails;
// the next close writes the file and tells nothing again.
void TestControlFileWindow::keptCopyToldOnceWhenTheWriteFails()
{
    const QByteArray mistyped = "[pingWait]\r\nabc\r\n";
    WriteFile(mistyped);
    TMainForm form;
    Show(form);
    {
        // Room for the copy, not for the whole file.
        const FileSizeLimit limit(64);
        form.ExitBtn->click();
    }
    QVERIFY(form.isVisible());
    const QStringList told{"error: 'abc' は整数ではありません.", KeptNotice(),
                           SaveFailure("ストリームへの書き込みエラー.")};
    QCOMPARE(platform::Application::Messages(), told);
    QCOMPARE(ReadFile(ControlFileCopy), mistyped);
    QCOMPARE(ReadFile(), mistyped);

    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(platform::Application::Messages(), told);
    QCOMPARE(ReadFile(ControlFileCopy), mistyped);
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
}

// Where no copy can be made, the file is not written over: the close fails
// and the window stays open until the copy can be made.
void TestControlFileWindow::noCopyNoOverwrite()
{
    const QByteArray mistyped = "[pingWait]\r\nabc\r\n";
    WriteFile(mistyped);
    QVERIFY(QDir().mkdir(ControlFileCopy));
    TMainForm form;
    Show(form);
    form.ExitBtn->click();
    QVERIFY(form.isVisible());
    QCOMPARE(
        platform::Application::Messages(),
        (QStringList{"error: 'abc' は整数ではありません.", SaveFailure("ファイル quorvel.ini.bak を作成できません.")}));
    QCOMPARE(ReadFile(), mistyped);

    QVERIFY(QDir().rmdir(ControlFileCopy));
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(ControlFileCopy), mistyped);
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
    QCOMPARE(platform::Application::Messages().last(), KeptNotice());
}

// Another user plants a link to a file of root's while root's window is open
// in a sticky world-writable directory, as /tmp: the close refuses to write
// through it, tells the operator, and stays open; once the link is gone, it
// saves.
void TestControlFileWindow::anotherUsersLinkRefused()
{
    if (::geteuid() != 0)
        QSKIP("links of another user need root");
    const QByteArray rootContent = "root only\r\n";
    QVERIFY(QDir().mkdir("private"));
    MakePrivateFile("private/secret", rootContent);
    QCOMPARE(::chmod(".", 01777), 0);
    TMainForm form;
    Show(form);
    MakeLinkOf(NobodyId, "private/secret", ControlFile);

    form.ExitBtn->click();
    QVERIFY(form.isVisible());
    QCOMPARE(platform::Application::Messages(), QStringList{SaveFailure("ファイル quorvel.ini を作成できません.")});
    QCOMPARE(ReadFile("private/secret"), rootContent);
    QCOMPARE(OwnershipOf("private/secret"), QString("0:0 0600"));
    QVERIFY(QFileInfo(ControlFile).isSymLink());

    QVERIFY(QFile::remove(ControlFile));
    form.ExitBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(ReadFile(), BytesOf(ContentOf(form)));
    QCOMPARE(ReadFile("private/secret"), rootContent);
}

QTEST_MAIN(TestControlFileWindow)
#include "tst_controlfilewindow.moc"
