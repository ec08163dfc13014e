// Renders the README's pictures from the real window and dialogs on the
// offscreen platform: the window after a sweep over scripted echoes, then
// each dialog as its command opens it, cancelled at once.
// Usage: screenshots OUTPUT_DIRECTORY
#include "dialogs/hostadd.h"
#include "dialogs/info.h"
#include "dialogs/option.h"
#include "monitor/main.h"
#include "platform/app/Application.h"
#include "settings/ControlFile.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/WindowDriver.h"
#include "tools/ScreenshotScene.h"
#include "tools/WindowPicture.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <iostream>
#include <stdexcept>

namespace {

void Save(const QImage &picture, const QString &path)
{
    if (!picture.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

void SelectHost(TMainForm &form, const std::string &host)
{
    for (int row = 1; row <= HostRowCount(form); ++row)
        if (form.MainViewSGrid->Cell(HostColumn, row) == host) {
            ClickCell(form, HostColumn, row);
            return;
        }
    throw std::runtime_error("no host row " + host);
}

// Presses a button whose command opens a dialog, pictures the dialog once it
// is up and cancels it, so the command changes nothing.
template <typename Dialog>
void SaveDialog(QAbstractButton *button, const QString &path)
{
    QImage picture;
    const ModalAnswer answer = WhenModalOpens<Dialog>(
        [&picture](Dialog &dialog) {
            picture = WindowPicture(dialog);
            dialog.reject();
        },
        ModalReady::Shown);
    button->click();
    if (!answer.Given())
        throw std::runtime_error(answer.Failure().toStdString());
    Save(picture, path);
}

void RenderScreenshots(const QDir &output)
{
    // The window reads its control file from the working directory.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        throw std::runtime_error("cannot work in a temporary directory");
    ControlFileLines(ScreenshotControlFile()).SaveToFile(ControlFile);

    ScriptedPlatform echoes;
    ScriptScreenshotEchoes(echoes);
    TMainForm form;
    // The echoes wait until the window is active: the table takes the focus
    // while the reload button is disabled, and the button takes it back when
    // the sweep ends, as they do for the operator.
    echoes.Hold();
    form.show();
    form.RetrieveBtn->click();
    if (!QTest::qWaitForWindowActive(&form))
        throw std::runtime_error("the window never became active");
    echoes.Release();
    if (!WaitForSweepEnd(form))
        throw std::runtime_error("the sweep did not end");
    Save(WindowPicture(form), output.filePath("main-window.png"));

    SelectHost(form, "nas01.example.jp");
    SaveDialog<THostAddDlg>(form.ModHostBtn, output.filePath("host-dialog.png"));
    SelectHost(form, "203.0.113.5");
    SaveDialog<TInfoDlg>(form.DelHostBtn, output.filePath("info-dialog.png"));
    SaveDialog<TOptionDlg>(form.OptionBtn, output.filePath("options-dialog.png"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Pixels repeat from run to run on the offscreen platform at scale 1.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *scaling : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"})
        qunsetenv(scaling);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: screenshots OUTPUT_DIRECTORY\n";
        return 2;
    }
    const QDir output(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    // A blinking text cursor would be caught in either state.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    platform::Application::SetTitle(QStringLiteral("Quorvel V0.99"));
    try {
        RenderScreenshots(output);
    } catch (const std::exception &error) {
        std::cerr << "screenshots: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
