// The control file at start-up and at close, applied to the window.
#include "monitor/main.h"

#include "platform/app/Application.h"
#include "platform/app/OuterPlacement.h"
#include "settings/ControlFile.h"
#include "settings/ControlFileKeeper.h"
#include "settings/MonitorSettings.h"
#include "settings/WindowPlacement.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <utility>

namespace {

// The screens' available areas, the primary screen first.
QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

// Tells the operator, once the window has opened, how many hosts of the file
// found no room in the table.
class TLeftOutHostsNotice : public QObject {
public:
    explicit TLeftOutHostsNotice(QWidget *form) : QObject(form) { form->installEventFilter(this); }

    void Count() { ++LeftOut; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Queued, so that the message comes after the window is up.
            QTimer::singleShot(0, watched, [count = LeftOut] {
                platform::Application::ShowMessage(LeftOutHostsMessage(MaxHosts, count));
            });
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    int LeftOut = 0;
};

// Puts each value the reader finds into the window at once.
class TFormTarget final : public TControlFileTarget {
public:
    using THostRowAdder = std::function<void(const std::string &host, const std::string &note)>;

    // placement: where the window opens, at what outer size; addHostRow: the
    // add command's way of appending a row.
    TFormTarget(TMainForm &form, platform::TOuterPlacement &placement, THostRowAdder addHostRow)
        : Form(form),
          Placement(placement),
          AddHostRow(std::move(addHostRow)),
          Designed(form.size()),
          Stored{std::nullopt, form.size()}
    {
    }

    // Each value as read, kept whole; the window takes of them what the
    // screens can show, and a position no screen shows gives way to the
    // centred placement. Size and position are the outer ones, frame
    // included.
    void SetWindowValue(TWindowValue which, int32_t value) override
    {
        StoreWindowValue(Stored, which, value, Form.pos());
        const TWindowPlacement placement = PlaceWindow(Stored, Designed, ScreenAreas());
        Placement.SetOuterSize(placement.Size);
        Placement.SetOuterTopLeft(placement.Position);
    }

    void SetColWidth(int column, int32_t width) override
    {
        if (const auto shown = ColumnWidthOf(width, ScreenAreas()))
            Form.MainViewSGrid->SetColWidth(column, *shown);
    }

    void AddHost(const std::string &host, const std::string &note) override { AddHostRow(host, note); }

    void LeaveOutHost() override
    {
        if (!Notice)
            Notice = new TLeftOutHostsNotice(&Form);
        Notice->Count();
    }

private:
    TMainForm &Form;
    platform::TOuterPlacement &Placement;
    THostRowAdder AddHostRow;
    const QSize Designed;
    TStoredWindow Stored;
    TLeftOutHostsNotice *Notice = nullptr;
};

} // namespace

void TMainForm::LoadControlFile()
{
    TFormTarget target(*this, *Placement,
                       [this](const std::string &host, const std::string &note) { AddHostRow(host, note); });
    ControlFileKeeper.Read(target, MonitorSettings, MaxHosts);
}

void TMainForm::SaveControlFile()
{
    TControlFileContent content;
    // The outer rectangle, as the window opens at it again.
    const QRect outer = platform::TOuterPlacement::OuterRect(*this);
    content.Height = outer.height();
    content.Width = outer.width();
    content.Top = outer.top();
    content.Left = outer.left();
    for (int column = 0; column < StoredColumns; ++column)
        content.ColWidths[static_cast<size_t>(column)] = MainViewSGrid->ColWidth(column);
    content.Settings = MonitorSettings;
    // Every row above the blank one, whatever the table's limit.
    for (int row = 1; row < MainViewSGrid->RowCount() - 1; ++row)
        content.Hosts.push_back({MainViewSGrid->Cell(HostColumn, row), MainViewSGrid->Cell(NoteColumn, row)});
    // A copy kept before a write that then failed is told of all the same.
    const auto tellKeptCopy = [this] {
        if (const auto copy = ControlFileKeeper.TakeKeptCopy())
            platform::Application::ShowMessage(KeptControlFileMessage(*copy));
    };
    try {
        ControlFileKeeper.Save(ControlFileLines(content));
    } catch (...) {
        tellKeptCopy();
        throw;
    }
    tellKeptCopy();
}

void TMainForm::FormClose(QObject *) { SaveControlFile(); }

// A control file that cannot be written keeps the window open, so the
// operator can close again once the cause is gone; the message names the full
// path, as the directory is the one the program was started in.
void TMainForm::closeEvent(QCloseEvent *event)
{
    try {
        FormClose(this);
        event->accept();
    } catch (const std::exception &error) {
        platform::Application::ShowException(error, QStringLiteral("書き込み先: %1").arg(ControlFileFullPath()));
        event->ignore();
    }
}
