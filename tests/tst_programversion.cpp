// The programs' --version and --help as processes of their own, with no
// display at all: the window's program answers them before it would need
// one, and both say the one version the build gives them.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestProgramVersion : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

void TestProgramVersion::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // a pattern for all of standard output

    const QString window = QStringLiteral(QUORVEL_PROGRAM);
    const QString sweep = QStringLiteral(QUORVEL_SWEEP_PROGRAM);
    const QString version = QRegularExpression::escape(QStringLiteral(" " QUORVEL_VERSION "\n"));
    QTest::newRow("window's version") << window << QStringList{"--version"} << "quorvel" + version;
    QTest::newRow("sweep's version") << sweep << QStringList{"--version"} << "quorvel-sweep" + version;
    // Asked after Qt's own options, which only the application object reads.
    QTest::newRow("window's version after Qt's options")
        << window << QStringList{"-platform", "xcb", "--version"} << "quorvel" + version;
    QTest::newRow("window's usage") << window << QStringList{"--help"}
                                    << QStringLiteral("使い方: quorvel .*--version.*");
}

void TestProgramVersion::answersWithoutDisplay()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);

    QTemporaryDir directory;
    QTemporaryDir runtime;
    QVERIFY(directory.isValid() && runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory.path());
    process.start(program, arguments);
    // A window that did open would wait for its operator: the deadline ends it.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    QCOMPARE(err, QString());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression whole(QRegularExpression::anchoredPattern(output),
                                   QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(whole.match(out).hasMatch(), qPrintable(out));
    // No control file read into a window, and none written back.
    QCOMPARE(QDir(directory.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
