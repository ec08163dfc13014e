#include "monitor/main.h"
#include "app/WindowIcon.h"
#include "monitor/SessionEnd.h"
#include "platform/app/Application.h"
#include "platform/privilege/PrivilegeSplit.h"
#include "platform/process/TerminationSignals.h"

#include <QApplication>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// What --help and --version ask for, answered without a window, and so
// without a display; null for a start of the window.
const char *InformationAskedFor(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0)
            return "quorvel " QUORVEL_VERSION "\n";
        if (std::strcmp(argv[i], "--help") == 0)
            return "使い方: quorvel [Qt のオプション]\n"
                   "       quorvel --help | --version\n"
                   "カレントディレクトリのコントロールファイル quorvel.ini を読み込んで\n"
                   "ホストモニタのウィンドウを開き、閉じるときに書き込みます。\n"
                   "\n"
                   "  --version  版を表示します。\n"
                   "  --help     この説明を表示します。\n";
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any Qt code: the plugins it loads must find no capability here.
    if (!platform::privilege::SplitPrivileges())
        return 1;
    if (const char *information = InformationAskedFor(argc, argv)) {
        std::cout << information;
        return 0;
    }
    // Next, so that a signal that comes early waits for the event loop
    // instead of ending the program unsaved.
    platform::HoldTerminationSignals();
    QApplication application(argc, argv);
    platform::Application::SetTitle(QStringLiteral("Quorvel V0.99"));
    InstallWindowIcon();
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
