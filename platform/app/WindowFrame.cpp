/*
 * Reads a window's frame and client position straight from the X server over Qt's xcb connection,
 * falling back to Qt's frameMargins where there is no X11 connection. Each query is a synchronous
 * round trip whose reply xcb allocates with malloc and FreeReply frees when its unique_ptr goes.
 * The frame comes from the _NET_FRAME_EXTENTS property, whose atom is interned once per process.
 */
#include "platform/app/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace platform {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};

xcb_atom_t FrameExtentsAtom(xcb_connection_t *connection)
{
    constexpr const char *name = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Left, right, top and bottom, as the window manager set them; none when
// it set none, or none that make sense.
std::optional<QMargins> FrameExtents(xcb_connection_t *connection, xcb_window_t window)
{
    // Interned on the first call only; a failure stays cached too, so later calls never retry.
    static const xcb_atom_t atom = FrameExtentsAtom(connection);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // The property must hold four 32-bit cardinals; a property not set gives a reply with no
    // value, hence no frame.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4 * 4)
        return std::nullopt;
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    constexpr uint32_t widest = 1 << 16;
    if (std::any_of(value, value + 4, [](uint32_t extent) { return extent > widest; }))
        return std::nullopt;
    // The property runs left, right, top, bottom, while QMargins takes left, top, right, bottom:
    // extents 1, 2, 30, 4 give left 1, top 30, right 2, bottom 4.
    return QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                    static_cast<int>(value[3]));
}

// Other platforms, offscreen among them, answer this too, with no
// connection.
xcb_connection_t *X11Connection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

QMargins WindowFrame(const QWindow &window)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection)
        return window.frameMargins();
    // winId would create the native window, so without one no frame is reported.
    if (!window.handle())
        return {};
    return FrameExtents(connection, static_cast<xcb_window_t>(window.winId())).value_or(QMargins());
}

std::optional<QPoint> ClientTopLeftOnServer(const QWindow &window)
{
    xcb_connection_t *connection = X11Connection();
    if (!connection || !window.handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> onRoot(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!onRoot)
        return std::nullopt;
    return QPoint(onRoot->dst_x, onRoot->dst_y);
}

} // namespace platform
