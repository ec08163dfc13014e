// One sweep of 256 loopback hosts through the window, shown offscreen, for
// tst_sweepresources to run under a thread or descriptor limit. Prints what
// it saw, one "name value" a line: whether the sweep ended, the reload
// button, the rows pinged and not, the descriptors open before the sweep
// and while its workers paused, and each message the window showed.
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/MonitorSettings.h"
#include "sweep/SweepEngine.h"
#include "tests/support/LoopbackHosts.h"
#include "tests/support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cstdio>

namespace {

int OpenDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

void Print(const char *name, const QString &value) { std::printf("%s %s\n", name, value.toUtf8().constData()); }

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    platform::Application::StartRecording();
    MonitorSettings.pingCount = 1;
    // Every worker still pauses when the first one ends.
    MonitorSettings.pingWait = 1000;
    MonitorSettings.pingTimeOut = 1000;

    TMainForm form;
    SetLoopbackHosts(form);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    int whilePausing = -1;
    QObject::connect(form.SweepEngine, &TSweepEngine::workerDone, &form, [&whilePausing] {
        if (whilePausing < 0)
            whilePausing = OpenDescriptors();
    });
    const int before = OpenDescriptors();
    form.RetrieveBtn->click();
    const bool ended = WaitForSweepEnd(form, FullSweepTimeoutMs);
    // The whole window painted once more, the rows' colours included.
    form.grab();

    int pinged = 0;
    int notPinged = 0;
    for (int row = 1; row <= MaxHosts; ++row) {
        pinged += RowCells(form, row, AttemptColumn, AttemptColumn) == QStringList{QStringLiteral("1")};
        notPinged += RowCells(form, row, MessageColumn, MessageColumn) == QStringList{QStringLiteral("Ping!")};
    }
    Print("ended", QString::number(ended));
    Print("reload", QString::number(form.RetrieveBtn->isEnabled()));
    Print("pinged", QString::number(pinged));
    Print("not-pinged", QString::number(notPinged));
    Print("descriptors-before", QString::number(before));
    Print("descriptors-pausing", QString::number(whilePausing));
    for (const QString &message : platform::Application::Messages())
        Print("message", message);
    return 0;
}
