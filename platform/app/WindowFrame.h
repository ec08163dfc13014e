#pragma once

#include <QMargins>
#include <QPoint>
#include <optional>

class QWindow;

namespace platform {

// The frame the window manager has put around a window, none where there
// is no window manager. On X11 this is _NET_FRAME_EXTENTS as the server
// holds it now, none before the window manager has set it: Qt keeps a frame
// it read before the window was framed until the window is next moved,
// which may be never when the window manager framed it just where it asked
// to be, and while the frame is being built Qt's own reading of it from the
// window tree can even be negative.
QMargins WindowFrame(const QWindow &window);

// Where the window's client area stands on the screen as the X server holds
// it now; nothing off X11 or before the window exists. Qt learns of a move
// only when its event comes in, and while a window manager reparents a
// window Qt can even take its place inside the frame for its place on the
// screen.
std::optional<QPoint> ClientTopLeftOnServer(const QWindow &window);

} // namespace platform
