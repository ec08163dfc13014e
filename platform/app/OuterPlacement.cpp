#include "platform/app/OuterPlacement.h"

#include "platform/app/WindowFrame.h"

#include <QEvent>
#include <QHash>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace platform {

namespace {

// The frames seen so far: the window manager frames windows of a kind
// alike, and all of ours nearly alike, so a window can open where it
// belongs at once, or nearly, instead of moving once it is framed.
struct TFramesSeen {
    QHash<Qt::WindowType, QMargins> ByKind;
    QMargins Last;
};

TFramesSeen &FramesSeen()
{
    static TFramesSeen frames;
    return frames;
}

QMargins ExpectedFrame(Qt::WindowType kind) { return FramesSeen().ByKind.value(kind, FramesSeen().Last); }

void FrameSeen(Qt::WindowType kind, QMargins frame)
{
    FramesSeen().ByKind.insert(kind, frame);
    FramesSeen().Last = frame;
}

} // namespace

TOuterPlacement::TOuterPlacement(QWidget &window) : QObject(&window), Window(window)
{
    Window.installEventFilter(this);
}

void TOuterPlacement::SetOuterSize(QSize size)
{
    OuterSize = size;
    Window.resize(size);
}

void TOuterPlacement::SetOuterTopLeft(std::optional<QPoint> topLeft)
{
    OuterTopLeft = topLeft;
    if (topLeft)
        Window.move(*topLeft);
}

bool TOuterPlacement::eventFilter(QObject *watched, QEvent *event)
{
    QWindow *handle = Window.windowHandle();
    if (watched == &Window && event->type() == QEvent::Show && !Shown && handle) {
        Shown = true;
        Window.removeEventFilter(this);
        const QMargins frame = WindowFrame(*handle);
        Place(frame.isNull() ? ExpectedFrame(Window.windowType()) : frame);
        if (frame.isNull())
            handle->installEventFilter(this);
        else
            FrameSeen(Window.windowType(), frame);
    } else if (watched == handle &&
               (event->type() == QEvent::Expose || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // A window manager maps the window once it has framed it, so a
        // window still without a frame at its first expose has none.
        const QMargins frame = WindowFrame(*handle);
        if (!frame.isNull() || event->type() == QEvent::Expose)
            handle->removeEventFilter(this);
        if (!frame.isNull()) {
            FrameSeen(Window.windowType(), frame);
            if (frame != PlacedFrame)
                Place(frame);
        }
    }
    return false;
}

QRect TOuterPlacement::OuterRect(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    if (!handle)
        return window.geometry();
    QRect client = window.geometry();
    if (const auto topLeft = ClientTopLeftOnServer(*handle))
        client.moveTopLeft(*topLeft);
    return client.marginsAdded(WindowFrame(*handle));
}

void TOuterPlacement::Place(QMargins frame)
{
    PlacedFrame = frame;
    QRect outer(Window.pos(), OuterSize.value_or(Window.size().grownBy(frame)));
    if (OuterTopLeft)
        outer.moveTopLeft(*OuterTopLeft);
    else if (const QScreen *screen = Window.screen())
        outer.moveCenter(screen->availableGeometry().center());
    const QRect client = outer.marginsRemoved(frame);
    Window.setGeometry(client.x(), client.y(), std::max(client.width(), 1), std::max(client.height(), 1));
}

} // namespace platform
