#include "monitor/main.h"
#include "monitor/SessionEnd.h"
#include "platform/app/Application.h"
#include "platform/privilege/PrivilegeSplit.h"
#include "platform/process/TerminationSignals.h"

#include <QApplication>
#include <memory>

int main(int argc, char *argv[])
{
    // Before any Qt code: the plugins it loads must find no capability here.
    if (!platform::privilege::SplitPrivileges())
        return 1;
    // Next, so that a signal that comes early waits for the event loop
    // instead of ending the program unsaved.
    platform::HoldTerminationSignals();
    QApplication application(argc, argv);
    platform::Application::SetTitle(QStringLiteral("Quorvel V0.99"));
    // The end of the session, or a kill, closes the window as its close box
    // does, and so saves.
    TSessionEnd sessionEnd;
    platform::TTerminationSignals termination;
    QObject::connect(&termination, &platform::TTerminationSignals::received, &sessionEnd, &TSessionEnd::Request);
    try {
        const auto form = std::make_unique<TMainForm>();
        form->show();
        sessionEnd.SetWindow(form.get());
        application.exec();
    } catch (const std::exception &error) {
        platform::Application::ShowException(error);
    }
    return 0;
}
