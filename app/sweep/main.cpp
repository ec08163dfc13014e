// quorvel-sweep: one sweep of the control file, for a terminal, cron or a
// machine without a display.
#include "app/sweep/HeadlessSweep.h"
#include "app/sweep/SweepCommandLine.h"
#include "app/sweep/SweepTable.h"
#include "platform/privilege/PrivilegeSplit.h"
#include "platform/process/TerminationSignals.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>

namespace {

// Standard error is the operator's, read by cron's mail and the monitoring
// engine: Qt's own notes on its environment (a runtime directory, a
// locale) are not for them. Only a fatal one is said, as it ends the run.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any Qt code: no capability for a plugin to find here.
    if (!platform::privilege::SplitPrivileges())
        return SweepCannotRun;
    // Before anything else: RunHeadlessSweep takes them over.
    platform::HoldTerminationSignals();
    qInstallMessageHandler(KeepQtQuiet);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Read before the application object, which would take its own options out.
    const TSweepRequest request = SweepRequestOf(arguments);
    switch (request.Kind) {
    case TSweepRequest::TKind::Usage:
        std::cout << SweepUsage().toStdString();
        return 0;
    case TSweepRequest::TKind::Version:
        std::cout << SweepVersion().toStdString();
        return 0;
    case TSweepRequest::TKind::Refused:
        std::cerr << request.Refusal.toStdString();
        return SweepCannotRun;
    case TSweepRequest::TKind::Sweep:
        break;
    }
    QCoreApplication application(argc, argv);
    return RunHeadlessSweep(request.Options, std::cout, std::cerr);
}
