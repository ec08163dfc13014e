#pragma once

#include "sweep/HostTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QMetaObject;
class QWidget;
class TMainForm;

// Drives the main window for tests and tools: host rows written straight
// into its table and read back, the end of a sweep waited for, cells
// clicked, and modal dialogs answered inside their real exec(). Texts are
// Unicode here and code page 932 in the table, as the window keeps them.

// Time enough, on a slow or sanitized build, for a sweep of scripted echoes
// and for one of a full table on real ICMP.
constexpr int SweepTimeoutMs = 30000;
constexpr int FullSweepTimeoutMs = 60000;

// Replaces the host rows, unsorted, and leaves the blank row after them.
// Each row's cells go from the column given on (the host and its note by
// default); cells not given are left empty.
void SetHostRows(TMainForm &form, const QList<QStringList> &rows, int firstColumn = HostColumn);
// One host a row, nothing else.
void SetHosts(TMainForm &form, const QStringList &hosts);

// The host rows in the table, not the blank row after them.
int HostRowCount(const TMainForm &form);
// A row's cells from the first column to the last.
QStringList RowCells(const TMainForm &form, int row, int first = SuccessColumn, int last = HostColumn);
// Every host row's cells from the first column to the note.
QList<QStringList> TableRows(const TMainForm &form, int firstColumn = HostColumn);

// Clicks a body cell of the table as the operator would.
void ClickCell(TMainForm &form, int column, int row);

// The panel's button with this caption, or null.
QAbstractButton *PanelButton(const TMainForm &form, const QString &caption);

// Returns once the sweep that runs has ended, on the sweep engine's
// finished signal, and at once when none runs. The window must then show
// the end: no row pending and the reload button enabled. False, with a
// warning that says why, when the sweep runs past the timeout or the window
// shows otherwise.
[[nodiscard]] bool WaitForSweepEnd(TMainForm &form, int timeoutMs = SweepTimeoutMs);

// When an answer acts on its dialog: once the dialog is the active window,
// as keys typed into it need, or as soon as it is shown.
enum class ModalReady { Active, Shown };

// What became of an answer to a modal dialog, known once that dialog's
// exec() has returned.
class ModalAnswer {
public:
    // The action ran on the dialog and left it closed.
    bool Given() const;
    // What went wrong, or empty text.
    QString Failure() const;

private:
    struct State {
        bool Given = false;
        QString Failure;
    };
    std::shared_ptr<State> Shared = std::make_shared<State>();

    friend ModalAnswer WhenModalOpens(const QMetaObject &type, ModalReady ready, std::function<void(QWidget &)> act);
};

// Acts on the next modal dialog from inside its real exec(); the action
// must close it. A dialog of another type, one that does not become active
// where that is awaited, or one the action leaves open is a failure of the
// running test, if any, and is rejected so that exec() returns whatever
// went wrong.
ModalAnswer WhenModalOpens(const QMetaObject &type, ModalReady ready, std::function<void(QWidget &)> act);

template <typename Dialog>
ModalAnswer WhenModalOpens(std::function<void(Dialog &)> act, ModalReady ready = ModalReady::Active)
{
    return WhenModalOpens(Dialog::staticMetaObject, ready,
                          [act = std::move(act)](QWidget &dialog) { act(static_cast<Dialog &>(dialog)); });
}
