// File streams: reading with exclusive sharing, and replacing a file whole.
#include "platform/files/FileEntry.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/FileStream.h"
#include "platform/files/StreamErrors.h"
#include "platform/files/StringList.h"
#include "tests/support/CapabilityDropped.h"
#include "tests/support/FileOwnership.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Nobody.h"
#include "tests/support/OtherInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Setup = std::function<void()>;
// Registers the callback type with Qt's meta-type system so data-driven rows can carry a setup
// lambda as a column value; each lambda runs inside the fresh scratch directory that init makes
// current for that row.
Q_DECLARE_METATYPE(Setup)

namespace {

// Passed as a std::string to the platform classes, while the Qt helpers name the same file by the
// literal; every path is relative to the scratch directory made current by init.
const std::string Name = "quorvel.ini";
// The CR LF ending matches what TStringList writes after each line, as replacesWhole shows: "new"
// is saved as "new\r\n".
const QByteArray OldContent = "old content\r\n";

// Creates or truncates the file, and records a test failure if the open fails or fewer than
// content.size() bytes are written.
void WriteFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Gives an empty array for anything that is not a regular file or can't be opened, so missing
// files, directories and FIFOs all compare as empty.
QByteArray ReadFile(const QString &name)
{
    // Opening a FIFO for reading would wait for a writer.
    if (!QFileInfo(name).isFile())
        return QByteArray();
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Entries()
{
    // Lists everything in the scratch directory, hidden and system entries and dangling links
    // included, so a leftover temporary such as ".quorvel.ini.<pid>-<n>" shows up; "." and ".."
    // are left out, so a directory holding one file gives exactly one entry.
    return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// Checks the effective user id, the one the kernel uses for permission checks.
bool Root() { return ::geteuid() == 0; }

// The file a link aims at: root's alone, in a directory of root's alone.
const QString RootFile = "private/secret";
const QByteArray RootContent = "root only\r\n";

// A chain of links of ours: the name, then "c1" to "c<count - 1>", the last
// pointing at the target.
void MakeChain(int count, const QString &target)
{
    QString name = "quorvel.ini";
    // For count 3 this makes quorvel.ini -> c1 and c1 -> c2 in the loop, then c2 -> target after
    // it: three links in all, as many as count.
    for (int link = 1; link < count; ++link) {
        const QString next = "c" + QString::number(link);
        MakeLinkOf(::geteuid(), next, name);
        name = next;
    }
    MakeLinkOf(::geteuid(), target, name);
}

// The id of a process that has ended and been reaped.
qint64 EndedProcess()
{
    // Returns 0 if "true" can't be started or doesn't finish; once waitForFinished returns, the
    // child has been reaped, so its pid no longer names a live process.
    QProcess process;
    process.start("true");
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    return process.waitForFinished() ? pid : 0;
}

} // namespace

// Each data row runs in its own temporary directory; Holder keeps a TFileStream open from a row's
// setup through the call under test, so "held" rows can show that a second open or a save is
// refused while the first stream lives.
class TestPlatformFiles : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // init runs before every row, so no row sees another row's files, links or permission
        // changes.
        Dir = std::make_unique<QTemporaryDir>();
        QVERIFY(Dir->isValid());
        QVERIFY(QDir::setCurrent(Dir->path()));
    }
    void cleanup()
    {
        // Leaves the directory before it is deleted, so the process is never left inside a removed
        // directory; the reset deletes the directory and all it holds.
        QDir::setCurrent(QDir::tempPath());
        Dir.reset();
    }

    void entryOfAnyKind_data();
    void entryOfAnyKind();
    void readsWholeFile();
    void openRefused_data();
    void openRefused();
    void fileCutShortWhileReading();
    void replacesWhole_data();
    void replacesWhole();
    void abandonedReplacementKeepsOldFile();
    void createRefused_data();
    void createRefused();
    void followsOnlyPermittedLinks_data();
    void followsOnlyPermittedLinks();
    void ownerNotKeptSavesNothing_data();
    void ownerNotKeptSavesNothing();
    void fullDiskKeepsOldFile();
    void waitsForAnotherInstance_data();
    void waitsForAnotherInstance();
    void removesTemporariesOfKilledSaves_data();
    void removesTemporariesOfKilledSaves();

private:
    std::unique_ptr<QTemporaryDir> Dir;
    std::unique_ptr<platform::TFileStream> Holder;
};

void TestPlatformFiles::entryOfAnyKind_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("exists");

    // A dangling link counts as an entry: the name itself is tested, not what it points at.
    QTest::newRow("none") << Setup([] {}) << false;
    QTest::newRow("file") << Setup([] { WriteFile("quorvel.ini", ""); }) << true;
    QTest::newRow("directory") << Setup([] { QDir().mkdir("quorvel.ini"); }) << true;
    QTest::newRow("dangling link") << Setup([] { QFile::link("nowhere", "quorvel.ini"); }) << true;
}

void TestPlatformFiles::entryOfAnyKind()
{
    QFETCH(Setup, setup);
    QFETCH(bool, exists);
    setup();
    QCOMPARE(platform::FileEntryExists(Name), exists);
}

void TestPlatformFiles::readsWholeFile()
{
    // The explicit length keeps the embedded NUL and the 0xFF byte, so the read is checked byte
    // for byte on binary content.
    const QByteArray content("a\r\nb\0\xFF", 6);
    WriteFile("quorvel.ini", content);
    platform::TFileStream stream(Name);
    QCOMPARE(stream.Size(), int64_t{6});
    QByteArray read(6, '\0');
    stream.ReadBuffer(read.data(), 6);
    QCOMPARE(read, content);
    // Reading one byte past the end throws EReadError rather than returning fewer bytes.
    QVERIFY_THROWS_EXCEPTION(platform::EReadError, stream.ReadBuffer(read.data(), 1));
}

void TestPlatformFiles::openRefused_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("permissionBits"); // the case needs them to hold

    QTest::newRow("missing") << Setup([] {}) << false;
    QTest::newRow("directory") << Setup([] { QDir().mkdir("quorvel.ini"); }) << false;
    // A FIFO is expected to be refused, not opened and left waiting for a writer.
    QTest::newRow("FIFO") << Setup([] { ::mkfifo("quorvel.ini", 0600); }) << false;
    // Holder keeps the first stream open, so the test's own open of the same file must be refused:
    // a reading stream takes the file exclusively.
    QTest::newRow("held by another reader") << Setup([this] {
        WriteFile("quorvel.ini", OldContent);
        Holder = std::make_unique<platform::TFileStream>(Name);
    }) << false;
    QTest::newRow("no permission") << Setup([] {
        WriteFile("quorvel.ini", OldContent);
        ::chmod("quorvel.ini", 0);
    }) << true;
}

void TestPlatformFiles::openRefused()
{
    QFETCH(Setup, setup);
    QFETCH(bool, permissionBits);
    // Only the permission-bit row is skipped for root; the other rows are refused for reasons root
    // shares.
    if (permissionBits && Root())
        QSKIP("root reads and writes whatever the permission bits say");
    setup();
    try {
        platform::TFileStream stream(Name);
        QFAIL("opened");
    } catch (const platform::EFOpenError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("ファイル quorvel.ini は開けません"));
    }
    // Closes the row's held stream so the file is free for cleanup.
    Holder.reset();
}

void TestPlatformFiles::fileCutShortWhileReading()
{
    WriteFile("quorvel.ini", OldContent);
    platform::TFileStream stream(Name);
    // The stream was opened at 13 bytes; the read below asks for Size() bytes, which the test
    // expects to still be those 13, while only 4 remain, so the read must come up short and throw.
    QCOMPARE(::truncate("quorvel.ini", 4), 0);
    std::string read(static_cast<size_t>(stream.Size()), '\0');
    try {
        stream.ReadBuffer(read.data(), read.size());
        QFAIL("read");
    } catch (const platform::EReadError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("ストリームからの読み込みエラー"));
    }
}

void TestPlatformFiles::replacesWhole_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("written"); // the file that gets the content
    QTest::addColumn<int>("mode");

    // umask can only be read by setting it, so it is set to 0 and put back at once; with a umask
    // of 022 the expected new-file mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QTest::newRow("new file") << Setup([] {}) << "quorvel.ini" << int(0666 & ~mask);
    // An existing file keeps its own mode, 0640, not the umask default; its doubled old content
    // shows that the shorter new content leaves no old tail behind.
    QTest::newRow("old file, its permissions kept") << Setup([] {
        WriteFile("quorvel.ini", OldContent + OldContent);
        ::chmod("quorvel.ini", 0640);
    }) << "quorvel.ini" << 0640;
    // The content lands in real.ini, and quorvel.ini stays a link to it.
    QTest::newRow("through a link") << Setup([] {
        WriteFile("real.ini", OldContent);
        QFile::link("real.ini", "quorvel.ini");
    }) << "real.ini" << int(0666 & ~mask);
    // Nothing to write through: the link gives way to the file.
    QTest::newRow("dangling link") << Setup([] { QFile::link("missing.ini", "quorvel.ini"); }) << "quorvel.ini"
                                   << int(0666 & ~mask);
    // As with a plain dangling link, the link is replaced by a regular file rather than the
    // missing directory being created.
    QTest::newRow("link into a missing directory")
        << Setup([] { QFile::link("missing/real.ini", "quorvel.ini"); }) << "quorvel.ini" << int(0666 & ~mask);
}

void TestPlatformFiles::replacesWhole()
{
    QFETCH(Setup, setup);
    QFETCH(QString, written);
    QFETCH(int, mode);
    setup();
    const QStringList before = Entries();

    platform::TStringList lines;
    lines.Add("new");
    // Bytes above 0x7F are written as they stand, each line followed by CR LF.
    lines.Add("\x94\xF5");
    lines.SaveToFile(Name);

    QCOMPARE(ReadFile(written), QByteArray("new\r\n\x94\xF5\r\n"));
    // Opening by name follows a link, so in the link rows this reads the same content as the line
    // above.
    QCOMPARE(ReadFile("quorvel.ini"), QByteArray("new\r\n\x94\xF5\r\n"));
    struct stat status {};
    QCOMPARE(::stat(written.toLocal8Bit().constData(), &status), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    QCOMPARE(int(status.st_mode & 07777), mode);
    // The save may add quorvel.ini where it was missing but must leave nothing else, so no
    // temporary file stays after a save.
    QStringList after = before;
    if (!after.contains("quorvel.ini"))
        after << "quorvel.ini";
    QCOMPARE(Entries(), after);
    // quorvel.ini is still a link exactly when the content went to another file.
    QVERIFY(QFileInfo("quorvel.ini").isSymLink() == (written != "quorvel.ini"));
}

void TestPlatformFiles::abandonedReplacementKeepsOldFile()
{
    WriteFile("quorvel.ini", OldContent);
    {
        // While the replacement is open, the directory holds the old file and one temporary;
        // destroying it without Commit removes the temporary and leaves the old content in place.
        platform::TFileReplacement file(Name);
        file.WriteBuffer("partial", 7);
        QCOMPARE(Entries().size(), 2);
    }
    QCOMPARE(ReadFile("quorvel.ini"), OldContent);
    QCOMPARE(Entries(), QStringList{"quorvel.ini"});
}

void TestPlatformFiles::createRefused_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("permissionBits");

    QTest::newRow("directory of that name") << Setup([] { QDir().mkdir("quorvel.ini"); }) << false;
    QTest::newRow("FIFO of that name") << Setup([] { ::mkfifo("quorvel.ini", 0600); }) << false;
    // A save is refused while a stream reads the file, just as a second read is.
    QTest::newRow("held by a reader") << Setup([this] {
        WriteFile("quorvel.ini", OldContent);
        Holder = std::make_unique<platform::TFileStream>(Name);
    }) << false;
    QTest::newRow("read-only file") << Setup([] {
        WriteFile("quorvel.ini", OldContent);
        ::chmod("quorvel.ini", 0444);
    }) << true;
    // With the directory read-only, no new file can be made beside the old one, though the old
    // file itself is still writable.
    QTest::newRow("read-only directory") << Setup([] {
        WriteFile("quorvel.ini", OldContent);
        ::chmod(".", 0555);
    }) << true;
}

void TestPlatformFiles::createRefused()
{
    QFETCH(Setup, setup);
    QFETCH(bool, permissionBits);
    if (permissionBits && Root())
        QSKIP("root reads and writes whatever the permission bits say");
    setup();
    const QStringList before = Entries();
    // For a FIFO or a directory this is empty, so the final check says only that nothing was
    // turned into a file.
    const QByteArray old = ReadFile("quorvel.ini");
    platform::TStringList lines;
    lines.Add("new");
    try {
        lines.SaveToFile(Name);
        QFAIL("saved");
    } catch (const platform::EFCreateError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("ファイル quorvel.ini を作成できません"));
    }
    // Closes the held stream and then gives the directory back write access, so the checks below
    // can read it and cleanup can remove it.
    Holder.reset();
    ::chmod(".", 0700);
    QCOMPARE(Entries(), before);
    QCOMPARE(ReadFile("quorvel.ini"), old);
}

void TestPlatformFiles::followsOnlyPermittedLinks_data()
{
    QTest::addColumn<Setup>("setup");       // the links, in the scratch directory
    QTest::addColumn<int>("directoryMode"); // of the scratch directory
    QTest::addColumn<bool>("refused");      // else written through to RootFile

    // A link is refused only when its owner is neither the saver nor the directory's owner and the
    // directory is both sticky and world-writable; the next three rows each break one of these
    // conditions and are followed.
    QTest::newRow("another user's link in a sticky world-writable directory")
        << Setup([] { MakeLinkOf(NobodyId, RootFile, "quorvel.ini"); }) << 01777 << true;
    QTest::newRow("our own link there") << Setup([] { MakeLinkOf(::geteuid(), RootFile, "quorvel.ini"); }) << 01777
                                        << false;
    QTest::newRow("the directory owner's link there") << Setup([] {
        QCOMPARE(::chown(".", NobodyId, NobodyId), 0);
        MakeLinkOf(NobodyId, RootFile, "quorvel.ini");
    }) << 01777 << false;
    QTest::newRow("another user's link, directory not sticky")
        << Setup([] { MakeLinkOf(NobodyId, RootFile, "quorvel.ini"); }) << 0777 << false;
    QTest::newRow("another user's link, sticky directory not world-writable")
        << Setup([] { MakeLinkOf(NobodyId, RootFile, "quorvel.ini"); }) << 01775 << false;
    // Every link in a chain is checked, not just the first one named.
    QTest::newRow("a chain whose second link is another user's") << Setup([] {
        MakeLinkOf(::geteuid(), "second", "quorvel.ini");
        MakeLinkOf(NobodyId, RootFile, "second");
    }) << 01777 << true;
    // Absolute link targets are checked by the same rule as relative ones.
    QTest::newRow("an absolute link to another user's link") << Setup([] {
        MakeLinkOf(::geteuid(), QDir::current().absoluteFilePath("second"), "quorvel.ini");
        MakeLinkOf(NobodyId, QDir::current().absoluteFilePath(RootFile), "second");
    }) << 01777 << true;
    QTest::newRow("another user's link among the target's directories") << Setup([] {
        MakeLinkOf(::geteuid(), "hop/secret", "quorvel.ini");
        MakeLinkOf(NobodyId, "private", "hop");
    }) << 01777 << true;
    // hop is followed before the '..' is applied, so its owner is checked even though the path
    // leaves it at once.
    QTest::newRow("another user's directory link, left at once by '..'") << Setup([] {
        MakeLinkOf(::geteuid(), "hop/../private/secret", "quorvel.ini");
        MakeLinkOf(NobodyId, "private", "hop");
    }) << 01777 << true;
    // Read as text, "hop/.." would be the scratch directory and its decoy.
    QTest::newRow("'..' after a directory link is the target's parent") << Setup([] {
        QVERIFY(QDir().mkdir("private/inner"));
        MakeLinkOf(::geteuid(), "private/inner", "hop");
        MakeLinkOf(::geteuid(), "hop/../secret", "quorvel.ini");
        // A decoy with the same content in the scratch directory; the check after the save reads
        // RootFile, so the write must land there and not here.
        WriteFile("secret", RootContent);
    }) << 01777 << false;
    // With a 0700 directory the ownership rule plays no part: the loop alone is refused.
    QTest::newRow("a loop") << Setup([] {
        MakeLinkOf(::geteuid(), "loop", "quorvel.ini");
        MakeLinkOf(::geteuid(), "quorvel.ini", "loop");
    }) << 0700 << true;
    // Forty links are followed and forty-one are refused, the same limit Linux path lookup
    // applies.
    QTest::newRow("a chain of 40 links") << Setup([] { MakeChain(40, RootFile); }) << 0700 << false;
    QTest::newRow("a chain of 41 links") << Setup([] { MakeChain(41, RootFile); }) << 0700 << true;
    // Unlike the dangling link of replacesWhole, a dangling link of another user is refused rather
    // than replaced by a file.
    QTest::newRow("another user's dangling link")
        << Setup([] { MakeLinkOf(NobodyId, "missing", "quorvel.ini"); }) << 01777 << true;
}

// Root saves as the kernel with fs.protected_symlinks lets it open a file
// for writing, whatever the sysctl says: another user's link in a shared
// directory such as /tmp never leads root's save to a file of its choosing.
void TestPlatformFiles::followsOnlyPermittedLinks()
{
    QFETCH(Setup, setup);
    QFETCH(int, directoryMode);
    QFETCH(bool, refused);
    if (!Root())
        QSKIP("links of another user need root");
    QVERIFY(QDir().mkdir("private"));
    // The target is made before setup, since several rows link into private or make entries there.
    MakePrivateFile(RootFile, RootContent);
    setup();
    // The mode is set after setup, so setup may create entries whatever mode the row then gives
    // the directory.
    QCOMPARE(::chmod(".", static_cast<mode_t>(directoryMode)), 0);
    const QStringList before = Entries();
    // Taken before the save so the check below shows that neither a save nor a refusal changes
    // RootFile's owner or mode.
    const QString ownership = OwnershipOf(RootFile);

    platform::TStringList lines;
    lines.Add("new");
    try {
        lines.SaveToFile(Name);
        QVERIFY2(!refused, "saved");
        QCOMPARE(ReadFile(RootFile), QByteArray("new\r\n"));
    } catch (const platform::EFCreateError &error) {
        QVERIFY2(refused, error.what());
        QCOMPARE(QString::fromUtf8(error.what()), QString("ファイル quorvel.ini を作成できません"));
        QCOMPARE(ReadFile(RootFile), RootContent);
    }
    // In every row, saved or refused, no entry is added, quorvel.ini stays a link, and private
    // holds only secret, so no temporary is left in either directory.
    QCOMPARE(OwnershipOf(RootFile), ownership);
    QCOMPARE(Entries(), before);
    QVERIFY(QFileInfo("quorvel.ini").isSymLink());
    QCOMPARE(QDir("private").entryList(QDir::Files | QDir::Hidden), QStringList{"secret"});
}

void TestPlatformFiles::ownerNotKeptSavesNothing_data()
{
    QTest::addColumn<Setup>("save");
    QTest::addColumn<QString>("refusedName");

    QTest::newRow("replacing the file") << Setup([] {
        // Dropped before any file is opened, so the save of quorvel.ini itself is refused.
        const CapabilityDropped noChown(CAP_CHOWN);
        platform::TStringList lines;
        lines.Add("new");
        lines.SaveToFile(Name);
    }) << "quorvel.ini";
    QTest::newRow("copying it aside") << Setup([] {
        platform::TFileReplacement file(Name);
        // Dropped after the first replacement is made, so only the copy is refused, and the error
        // names quorvel.ini.bak.
        const CapabilityDropped noChown(CAP_CHOWN);
        platform::TFileReplacement copy("quorvel.ini.bak");
        file.CopyOldTo(copy);
        copy.Commit();
    }) << "quorvel.ini.bak";
}

// Root that may not give the new file the old one's owner (no CAP_CHOWN, as
// in a confined service) saves nothing rather than change who may read it.
void TestPlatformFiles::ownerNotKeptSavesNothing()
{
    QFETCH(Setup, save);
    QFETCH(QString, refusedName);
    if (!Root())
        QSKIP("files of another user need root");
    WriteFile("quorvel.ini", OldContent);
    // The old file belongs to another user with mode 0640, so a new file owned by root would
    // change who may read it.
    QCOMPARE(::chown("quorvel.ini", NobodyId, NobodyId), 0);
    QCOMPARE(::chmod("quorvel.ini", 0640), 0);
    try {
        save();
        QFAIL("saved");
    } catch (const platform::EFCreateError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "ファイル " + refusedName + " を作成できません");
    }
    QCOMPARE(ReadFile("quorvel.ini"), OldContent);
    // Owner, group and mode are as set above, so the refused save changed none of them.
    QCOMPARE(OwnershipOf("quorvel.ini"), QString("65534:65534 0640"));
    QCOMPARE(Entries(), QStringList{"quorvel.ini"});
}

void TestPlatformFiles::fullDiskKeepsOldFile()
{
    WriteFile("quorvel.ini", OldContent);
    platform::TStringList lines;
    // Each line is 36 characters plus CR LF, 38 bytes, so the save writes 3800 bytes, far past the
    // 256-byte limit.
    for (int i = 0; i < 100; ++i)
        lines.Add("a line long enough to pass the limit");
    try {
        // Declared inside the try block, so the limit is lifted when the exception leaves the
        // block, before the catch and the checks below run.
        const FileSizeLimit limit(256);
        lines.SaveToFile(Name);
        QFAIL("saved");
    } catch (const platform::EWriteError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QString("ストリームへの書き込みエラー"));
    }
    // The failed write leaves the old content and removes its temporary.
    QCOMPARE(ReadFile("quorvel.ini"), OldContent);
    QCOMPARE(Entries(), QStringList{"quorvel.ini"});
}

void TestPlatformFiles::waitsForAnotherInstance_data()
{
    QTest::addColumn<QByteArray>("othersSave"); // empty: the other reads
    QTest::addColumn<bool>("weSave");           // else we read
    QTest::addColumn<QByteArray>("result");     // what we read, or our save

    const QByteArray theirs = "their save\r\n";
    const QByteArray ours = "new\r\n";
    // The reader waits for the other reader too, since reading takes the file exclusively.
    QTest::newRow("reading while another reads") << QByteArray() << false << OldContent;
    // Its lock was on the file its save renamed another over.
    QTest::newRow("reading while another saves") << theirs << false << theirs;
    QTest::newRow("saving while another reads") << QByteArray() << true << ours;
    QTest::newRow("saving while another saves") << theirs << true << ours;
}

// Two instances started or closed together: the one that finds the file
// locked waits for the other to finish, then gets the file as it is then.
void TestPlatformFiles::waitsForAnotherInstance()
{
    QFETCH(QByteArray, othersSave);
    QFETCH(bool, weSave);
    QFETCH(QByteArray, result);
    WriteFile("quorvel.ini", OldContent);

    QByteArray got;
    QElapsedTimer waited;
    {
        // With no content the other instance reads the file; given content, it saves that content.
        const auto other = othersSave.isEmpty() ? std::make_unique<OtherInstance>(Name)
                                                : std::make_unique<OtherInstance>(Name, othersSave.toStdString());
        // The wait is only logged, not checked, so the row's timing can't make it fail.
        waited.start();
        if (weSave) {
            platform::TStringList lines;
            lines.Add("new");
            lines.SaveToFile(Name);
        } else {
            platform::TFileStream stream(Name);
            got.resize(stream.Size());
            stream.ReadBuffer(got.data(), static_cast<size_t>(got.size()));
        }
        qInfo("got the file after %lld ms", waited.elapsed());
        // other is destroyed at the end of this block, before the file and directory are checked.
        QVERIFY(other->LetGo());
    }
    // When we save, the file on disk must hold our content even after the other saved, since our
    // save came once the other had finished.
    QCOMPARE(weSave ? ReadFile("quorvel.ini") : got, result);
    QCOMPARE(Entries(), QStringList{"quorvel.ini"});
}

void TestPlatformFiles::removesTemporariesOfKilledSaves_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("removed");

    // A pid whose process is known to have ended, so a temporary named with it can only be the
    // leftover of a save that never finished.
    const qint64 ended = EndedProcess();
    QVERIFY(ended > 0);
    const QString killed = QString::number(ended);
    // The name pattern is "." + file name + "." + pid + "-" + attempt digits; with pid 4321,
    // ".quorvel.ini.4321-0" and ".quorvel.ini.4321-12" both match, and each later row changes one
    // part of it.
    QTest::newRow("of a killed save") << ".quorvel.ini." + killed + "-0" << false << true;
    QTest::newRow("a later attempt of it") << ".quorvel.ini." + killed + "-12" << false << true;
    QTest::newRow("of this process") << QString(".quorvel.ini.%1-0").arg(::getpid()) << false << false;
    // Process 1 is always running, so its temporary may belong to a save still under way and is
    // kept.
    QTest::newRow("of a process that runs") << ".quorvel.ini.1-0" << false << false;
    QTest::newRow("of another file") << ".other.ini." + killed + "-0" << false << false;
    // The temporary of quorvel.ini.bak belongs to that file, not to quorvel.ini, so a save of
    // quorvel.ini keeps it.
    QTest::newRow("of the copy beside it") << ".quorvel.ini.bak." + killed + "-0" << false << false;
    QTest::newRow("no attempt number") << ".quorvel.ini." + killed + "-" << false << false;
    QTest::newRow("more after the number") << ".quorvel.ini." + killed + "-0x" << false << false;
    QTest::newRow("not hidden") << "quorvel.ini." + killed + "-0" << false << false;
    QTest::newRow("a directory") << ".quorvel.ini." + killed + "-1" << true << false;
}

// A save killed part-way leaves its temporary file; the next save of the
// same file removes it, and only what is surely such a leftover.
void TestPlatformFiles::removesTemporariesOfKilledSaves()
{
    QFETCH(QString, entry);
    QFETCH(bool, directory);
    QFETCH(bool, removed);
    WriteFile("quorvel.ini", OldContent);
    // The entry is made as a directory or as a file, per the row.
    if (directory)
        QVERIFY(QDir().mkdir(entry));
    else
        WriteFile(entry, OldContent);

    platform::TStringList lines;
    lines.Add("new");
    lines.SaveToFile(Name);

    QCOMPARE(ReadFile("quorvel.ini"), QByteArray("new\r\n"));
    QCOMPARE(QFileInfo::exists(entry), !removed);
    // Besides the saved file only an entry that was kept may remain, and the save's own temporary
    // is gone.
    QCOMPARE(Entries().size(), removed ? 1 : 2);
}

// Builds main with a QCoreApplication, since no test here needs a GUI.
QTEST_GUILESS_MAIN(TestPlatformFiles)
#include "tst_platformfiles.moc"
