#include "platform/x11/X11WindowTitles.h"

#include "platform/x11/XcbAtom.h"

#include "text/IncomingText.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace quorp::platform {

namespace {

// Enough for any sensible title; a longer one is cut there.
constexpr std::uint32_t MaxTitleLongs = 4096;
constexpr std::uint32_t MaxClientListLongs = 65536;

// Valid UTF-8 stays as it is; anything else is read as Windows-1252 (ISO Latin-1 for the printable bytes,
// which is what WM_NAME of type STRING holds).
std::string decodeTitle(const char* data, std::size_t length) {
    std::string_view bytes(data, length);
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1); // some clients count the terminator
    return text::DecodeIncomingText(bytes);
}

struct Atoms {
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t* connection) {
    return {InternAtom(connection, "_NET_CLIENT_LIST"), InternAtom(connection, "_NET_WM_NAME"),
            InternAtom(connection, "UTF8_STRING"), InternAtom(connection, "_NET_WM_PID")};
}

std::vector<std::uint32_t> clientList(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms) {
    std::vector<std::uint32_t> windows;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atoms.clientList, XCB_ATOM_WINDOW, 0, MaxClientListLongs),
        nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        windows.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}

// The requests for one client's title and process id, sent together and answered later.
struct TitleRequests {
    xcb_get_property_cookie_t netName, name, pid;
};

TitleRequests askTitle(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, bool withPid) {
    TitleRequests requests{};
    requests.netName = xcb_get_property(connection, 0, window, atoms.netWmName, atoms.utf8, 0, MaxTitleLongs);
    requests.name = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                     MaxTitleLongs);
    if (withPid)
        requests.pid = xcb_get_property(connection, 0, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    return requests;
}

// The title from the replies: _NET_WM_NAME when the client set it, else WM_NAME.
std::string takeTitle(xcb_connection_t* connection, const TitleRequests& requests, std::uint32_t* pid) {
    std::string title;
    bool found = false;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, requests.netName, nullptr)) {
        if (reply->format == 8 && reply->type != XCB_ATOM_NONE) {
            title = decodeTitle(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            found = true;
        }
        std::free(reply);
    }
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, requests.name, nullptr)) {
        if (!found && reply->format == 8 && reply->type != XCB_ATOM_NONE)
            title = decodeTitle(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    if (pid) {
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, requests.pid, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                *pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            std::free(reply);
        }
    }
    return title;
}

} // namespace

struct X11WindowTitles::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    Atoms atoms;

    ~Connection() {
        if (connection) xcb_disconnect(connection);
    }
};

X11WindowTitles::X11WindowTitles(const std::string& displayName)
    : ownPid_(static_cast<std::uint32_t>(getpid())) {
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (!connection->connection || xcb_connection_has_error(connection->connection)) return;
    connection->root = xcb_setup_roots_iterator(xcb_get_setup(connection->connection)).data->root;
    connection->atoms = internAtoms(connection->connection);
    // The root reports changes of the client list; what is already there is read after asking for that, so
    // that no change falls between the two.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection->connection, connection->root, XCB_CW_EVENT_MASK, &mask);
    connection_ = std::move(connection);
    readClientList();
}

X11WindowTitles::~X11WindowTitles() = default;

bool X11WindowTitles::isAvailable() const {
    return connection_ != nullptr && !xcb_connection_has_error(connection_->connection);
}

int X11WindowTitles::fileDescriptor() const {
    return connection_ ? xcb_get_file_descriptor(connection_->connection) : -1;
}

void X11WindowTitles::readClientList() {
    std::vector<std::uint32_t> windows =
        clientList(connection_->connection, connection_->root, connection_->atoms);
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    std::vector<Client> kept;
    std::vector<std::uint32_t> added;
    for (const std::uint32_t window : windows) {
        const auto known =
            std::lower_bound(clients_.begin(), clients_.end(), window,
                             [](const Client& client, std::uint32_t w) { return client.window < w; });
        if (known != clients_.end() && known->window == window)
            kept.push_back(std::move(*known));
        else
            added.push_back(window);
    }
    const bool changed = !added.empty() || kept.size() != clients_.size();
    clients_ = std::move(kept);
    if (!added.empty()) readClients(added);
    if (changed) {
        titlesStale_ = true;
        ++revision_;
    }
}

// Watches the new clients' properties, then reads their titles: a title set in between is reported.
void X11WindowTitles::readClients(const std::vector<std::uint32_t>& windows) {
    xcb_connection_t* connection = connection_->connection;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const std::uint32_t window : windows)
        xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    std::vector<TitleRequests> requests;
    requests.reserve(windows.size());
    for (const std::uint32_t window : windows)
        requests.push_back(askTitle(connection, window, connection_->atoms, true));
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Client client;
        client.window = windows[i];
        client.title = takeTitle(connection, requests[i], &client.pid);
        clients_.push_back(std::move(client));
    }
    std::sort(clients_.begin(), clients_.end(),
              [](const Client& a, const Client& b) { return a.window < b.window; });
}

void X11WindowTitles::handle(void* raw) {
    auto* event = static_cast<xcb_generic_event_t*>(raw);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return; // errors for windows gone meanwhile too
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const Atoms& atoms = connection_->atoms;
    if (property->window == connection_->root) {
        if (property->atom == atoms.clientList) readClientList();
        return;
    }
    if (property->atom != atoms.netWmName && property->atom != XCB_ATOM_WM_NAME) return;
    const auto client = std::lower_bound(clients_.begin(), clients_.end(), property->window,
                                         [](const Client& c, std::uint32_t w) { return c.window < w; });
    if (client == clients_.end() || client->window != property->window) return;
    std::string title = takeTitle(connection_->connection,
                                  askTitle(connection_->connection, property->window, atoms, false), nullptr);
    if (title != client->title) {
        client->title = std::move(title);
        titlesStale_ = true;
        ++revision_;
    }
}

void X11WindowTitles::processEvents() {
    if (!connection_) return;
    // Reads what the socket holds, then what earlier replies brought along into the queue.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_->connection)) {
        handle(event);
        std::free(event);
    }
}

const std::vector<std::string>& X11WindowTitles::titles() {
    if (connection_) {
        // Reports read from the socket while waiting for a reply wait in the queue, unseen by the watch on
        // the descriptor.
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_->connection)) {
            handle(event);
            std::free(event);
        }
    }
    if (titlesStale_) {
        titles_.clear();
        for (const Client& client : clients_)
            if (client.pid != ownPid_ && !client.title.empty()) titles_.push_back(client.title);
        titlesStale_ = false;
    }
    return titles_;
}

std::vector<std::string> AskServerForTitles(const std::string& displayName) {
    static xcb_connection_t* connection = nullptr;
    static Atoms atoms;
    static xcb_window_t root = XCB_WINDOW_NONE;
    static std::string connectedTo;
    if (!connection || connectedTo != displayName) {
        if (connection) xcb_disconnect(connection);
        connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
        connectedTo = displayName;
        if (xcb_connection_has_error(connection)) return {};
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        atoms = internAtoms(connection);
    }
    const std::vector<std::uint32_t> windows = clientList(connection, root, atoms);
    std::vector<TitleRequests> requests;
    requests.reserve(windows.size());
    for (const std::uint32_t window : windows)
        requests.push_back(askTitle(connection, window, atoms, false));
    std::vector<std::string> titles;
    for (const TitleRequests& request : requests)
        titles.push_back(takeTitle(connection, request, nullptr));
    return titles;
}

} // namespace quorp::platform
