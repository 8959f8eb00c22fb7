#include "platform/x11/X11FullScreenSignal.h"

#include "platform/x11/XcbAtom.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace quorp::platform {

namespace {

// More states than any window manager sets at once.
constexpr std::uint32_t MaxStateAtoms = 64;

} // namespace

struct X11FullScreenSignal::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t fullScreen = XCB_ATOM_NONE;

    ~Connection() {
        if (connection) xcb_disconnect(connection);
    }
};

X11FullScreenSignal::X11FullScreenSignal(const std::string& displayName) {
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (!connection->connection || xcb_connection_has_error(connection->connection)) return;
    connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->connection)).data->root;
    connection->activeWindow = InternAtom(connection->connection, "_NET_ACTIVE_WINDOW");
    connection->state = InternAtom(connection->connection, "_NET_WM_STATE");
    connection->fullScreen = InternAtom(connection->connection, "_NET_WM_STATE_FULLSCREEN");
    // Changes are asked for before the present values are read, so that none falls between the two.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->connection, connection->root, XCB_CW_EVENT_MASK, &mask);
    connection_ = std::move(connection);
    readActiveWindow();
}

X11FullScreenSignal::~X11FullScreenSignal() = default;

bool X11FullScreenSignal::isAvailable() const {
    return connection_ != nullptr && !xcb_connection_has_error(connection_->connection);
}

int X11FullScreenSignal::fileDescriptor() const {
    return connection_ ? xcb_get_file_descriptor(connection_->connection) : -1;
}

// The window that was active is no longer watched (for this connection only; other clients keep their own
// event masks), the new one is, and its state is read.
void X11FullScreenSignal::readActiveWindow() {
    xcb_connection_t* connection = connection_->connection;
    std::uint32_t window = 0;
    if (xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, connection_->root,
                                                    connection_->activeWindow, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    if (window != active_) {
        if (active_ != 0) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(connection, active_, XCB_CW_EVENT_MASK, &none);
        }
        active_ = window;
        if (active_ != 0) {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, active_, XCB_CW_EVENT_MASK, &mask);
        }
    }
    readState();
}

// Only a window on the screen counts. A window that has gone answers with an error, which leaves the state
// cleared.
void X11FullScreenSignal::readState() {
    fullScreen_ = false;
    if (active_ == 0) return;
    xcb_connection_t* connection = connection_->connection;
    const xcb_get_window_attributes_cookie_t shown = xcb_get_window_attributes(connection, active_);
    const xcb_get_property_cookie_t state =
        xcb_get_property(connection, 0, active_, connection_->state, XCB_ATOM_ATOM, 0, MaxStateAtoms);
    bool viewable = false;
    if (xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, shown, nullptr)) {
        viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, state, nullptr);
    if (!reply) return;
    if (viewable && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == connection_->fullScreen) fullScreen_ = true;
    }
    std::free(reply);
}

// A window closed or hidden while active is no longer in front, even where the window manager leaves
// _NET_ACTIVE_WINDOW naming it for a while.
void X11FullScreenSignal::processEvents() {
    if (!isAvailable()) return;
    bool activeChanged = false;
    bool stateChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->connection)) {
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (property->window == connection_->root && property->atom == connection_->activeWindow)
                activeChanged = true;
            else if (property->window == active_ && property->atom == connection_->state)
                stateChanged = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == active_) {
                active_ = 0;
                fullScreen_ = false;
                activeChanged = true;
            }
            break;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == active_)
                stateChanged = true;
            break;
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == active_)
                stateChanged = true;
            break;
        default:
            break;
        }
        std::free(event);
    }
    // Several reports in one go are answered by one look.
    if (activeChanged)
        readActiveWindow();
    else if (stateChanged)
        readState();
}

} // namespace quorp::platform
