/*
 * Keeps one process-wide State behind every message box and modal dialog. Present either appends a
 * prefixed line to Recorded or shows a QMessageBox over the active window, and ShowModal either
 * runs the oldest queued answer or the dialog's own loop. StartRecording empties both lists, so
 * each recording starts clean. StopRecording drops unused answers but leaves Recorded readable
 * through Messages.
 */
#include "platform/app/Application.h"

#include "platform/text/FinalPeriod.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace platform {

namespace {

struct State {
    QString Title = QStringLiteral("Quorvel V0.99");
    bool Recording = false;
    QStringList Recorded;
    std::deque<std::function<int(QDialog &)>> Answers;
};

// Built on its first call, so it exists whatever order other statics are initialised in.
State &TheState()
{
    static State state;
    return state;
}

// An error box, or an information box; while recording, neither.
void Present(QMessageBox::Icon icon, const QString &text)
{
    State &state = TheState();
    if (state.Recording) {
        // Any icon but Critical, Information included, is recorded with the message prefix.
        state.Recorded << (icon == QMessageBox::Critical ? QStringLiteral("error: ") : QStringLiteral("message: ")) +
                              text;
        return;
    }
    QMessageBox box(icon, Application::Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

QString Application::Title() { return TheState().Title; }

// Only the boxes here take the title: as Qt's application display name it
// would be appended to the caption of every window.
void Application::SetTitle(const QString &title) { TheState().Title = title; }

void Application::ShowException(const std::exception &error)
{
    Present(QMessageBox::Critical, WithFinalPeriod(QString::fromUtf8(error.what())));
}

void Application::ShowException(const std::exception &error, const QString &detail)
{
    // The detail follows on its own line, after the error's message with its final period.
    Present(QMessageBox::Critical, WithFinalPeriod(QString::fromUtf8(error.what())) + QLatin1Char('\n') + detail);
}

void Application::ShowMessage(const QString &text) { Present(QMessageBox::Information, text); }

int Application::ShowModal(QDialog &dialog)
{
    State &state = TheState();
    if (state.Recording && !state.Answers.empty()) {
        // Taken off the queue before it runs, so an answer that opens another modal dialog gets
        // the next answer.
        const auto answer = std::move(state.Answers.front());
        state.Answers.pop_front();
        return answer(dialog);
    }
    return dialog.exec();
}

void Application::StartRecording()
{
    TheState().Recording = true;
    TheState().Recorded.clear();
    TheState().Answers.clear();
}

void Application::StopRecording()
{
    TheState().Recording = false;
    TheState().Answers.clear();
}

QStringList Application::Messages() { return TheState().Recorded; }

void Application::AnswerNextModal(std::function<int(QDialog &)> answer)
{
    TheState().Answers.push_back(std::move(answer));
}

} // namespace platform
