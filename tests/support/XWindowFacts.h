#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <optional>

// What the X server holds for a window of ours, read with the X tools
// (xprop, xwininfo) as a window manager or a pager reads it, not from Qt.
struct XWindowFacts {
    // The captions: _NET_WM_NAME, which modern window managers show, and
    // the older WM_NAME.
    QString NetWmName;
    QString WmName;
    // The client area on the root window.
    QRect Client;
    // The frame the window manager says it added (_NET_FRAME_EXTENTS);
    // none without a window manager.
    QMargins Frame;

    QRect Outer() const { return Client.marginsAdded(Frame); }
};

// Nothing while the window is not on the screen, and with a warning that
// says why when the tools fail.
std::optional<XWindowFacts> ReadXWindow(WId window);

// Whether a window manager has announced itself on the root window.
bool WindowManagerRuns();

// Runs an X tool, such as xdotool for the operator's hand; false, with a
// warning, when it fails.
bool RunXTool(const QStringList &command);
