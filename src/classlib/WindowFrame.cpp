#include "WindowFrame_p.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb replies are malloc'ed and owned by the caller.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property, none when it is not set.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// How long to wait before asking again for the frame extents the manager has not set yet. Its
// answer is a property of our window, whose change would come as an event on Qt's connection,
// which is Qt's to read; an eighth of a frame at 60 Hz, and the wait ends at the first answer.
constexpr unsigned long askAgainMs = 2;

// Whether a window manager runs that answers requests for frame extents.
bool ManagerAnswers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request)
{
    if (Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty())
        return false;
    const std::vector<std::uint32_t> supported = Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

QMargins AskX11Manager(QWidget& window, xcb_connection_t* connection, int timeoutMs)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!screen || !ManagerAnswers(connection, screen->root, request))
        return {};
    const auto id = xcb_window_t(window.winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The manager sets the property on the still unmapped window; it usually takes a round trip or two.
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const std::vector<std::uint32_t> e = Property(connection, id, extents, XCB_ATOM_CARDINAL);
        if (e.size() == 4) {
            // Left, right, top, bottom, in device pixels, turned here into the window's logical
            // pixels, in which Qt gives frame margins.
            const qreal ratio = window.devicePixelRatioF();
            return QMargins(qRound(e[0] / ratio), qRound(e[2] / ratio), qRound(e[1] / ratio), qRound(e[3] / ratio));
        }
        if (deadline.hasExpired())
            return {};
        QThread::msleep(askAgainMs);
    }
}

} // namespace

QMargins ExpectedFrameMargins(QWidget& window, int timeoutMs)
{
    // The offscreen platform answers for X11 too, with no connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        return AskX11Manager(window, x11->connection(), timeoutMs);
    // The window's own, at its screen's scale: the widget's frame geometry keeps the frame
    // of the screen it was made on until the window is shown.
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void SetWindowBackground(QWidget& window, unsigned rgb)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // On a TrueColor visual of 24 bits or more, as every X server of this century has, a
    // pixel value is the colour.
    if (!screen || screen->root_depth < 24)
        return;
    const std::uint32_t pixel = rgb & 0xFFFFFF;
    xcb_change_window_attributes(connection, xcb_window_t(window.winId()), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(connection);
}
