/*
 * Runs one sweep without an operator and reports it on the given streams. It builds the main
 * window and sends the application's messages to err. Unless the settings already start a sweep at
 * creation, it presses the retrieve button. A local event loop then waits until no reply is
 * pending and the button is enabled again, after which the host table goes to out and the exit
 * status is returned. An error message shown before the click or before the report skips them and
 * leaves SweepCannotRun.
 */
#include "monitor/HeadlessSweep.h"

#include "monitor/SweepReport.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/MonitorSettings.h"

#include <QEvent>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

namespace {

// Calls back on every change of a widget's enabled state.
class TEnabledChangeWatch : public QObject {
public:
    TEnabledChangeWatch(QWidget *widget, std::function<void()> onChange) : OnChange(std::move(onChange))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            OnChange();
        // Returning false lets the event go on to the widget, so watching never changes how the
        // button behaves.
        return false;
    }

private:
    std::function<void()> OnChange;
};

} // namespace

void WaitForSweepEnd(TMainForm &form)
{
    QEventLoop loop;
    // The sweep counts as over only when both hold: no reply pending and the retrieve button
    // enabled again.
    const auto quitWhenOver = [&form, &loop] {
        if (form.PendingCount == 0 && form.RetrieveBtn->isEnabled())
            loop.quit();
    };
    TEnabledChangeWatch watch(form.RetrieveBtn, quitWhenOver);
    // A zero-delay check covers a sweep that ended, or never started, before exec() runs: no
    // enabled-state change would then come to quit the loop.
    QTimer::singleShot(0, &loop, quitWhenOver);
    loop.exec();
}

int RunHeadlessSweep(std::ostream &out, std::ostream &err)
{
    bool errorShown = false;
    platform::Application::SetMessageSink(
        [&err, &errorShown](platform::Application::MessageKind kind, const QString &text) {
            // Once set, the flag stays set, whatever kind of message comes later.
            errorShown = errorShown || kind == platform::Application::MessageKind::Error;
            err << text.toStdString() << '\n' << std::flush;
        });
    TSweepExit status = SweepCannotRun;
    try {
        const auto form = std::make_unique<TMainForm>();
        form->show();
        // With Exec set, FormCreate has already started the sweep, so the button is not pressed a
        // second time.
        if (!errorShown && !MonitorSettings.Exec)
            form->RetrieveBtn->click();
        WaitForSweepEnd(*form);
        if (!errorShown) {
            out << HostTableText(*form) << std::flush;
            status = SweepExitStatus(*form);
        }
    } catch (const std::exception &error) {
        platform::Application::ShowException(error);
    }
    // The sink captures locals of this function by reference, so it is cleared before they go out
    // of scope.
    platform::Application::SetMessageSink({});
    return status;
}
