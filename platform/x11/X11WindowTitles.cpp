#include "platform/x11/X11WindowTitles.h"

#include "platform/x11/XcbAtom.h"

#include "text/IncomingText.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply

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
    // Of any type: some clients set _NET_WM_NAME as STRING, and a request for UTF8_STRING only would get
    // none of its text back.
    requests.netName =
        xcb_get_property(connection, 0, window, atoms.netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, MaxTitleLongs);
    requests.name = xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                     MaxTitleLongs);
    if (withPid)
        requests.pid = xcb_get_property(connection, 0, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 0, 1);
    return requests;
}

// The title from the replies: _NET_WM_NAME when the client set it as text (UTF8_STRING, or STRING, which
// holds Latin-1), else WM_NAME.
// The title from the two replies (either may be missing): _NET_WM_NAME when the client set it as text
// (UTF8_STRING, or STRING, which holds Latin-1), else WM_NAME.
std::string titleFrom(const xcb_get_property_reply_t* netName, const xcb_get_property_reply_t* name,
                      const Atoms& atoms) {
    auto text = [](const xcb_get_property_reply_t* reply) {
        return decodeTitle(static_cast<const char*>(xcb_get_property_value(reply)),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    };
    if (netName && netName->format == 8 && (netName->type == atoms.utf8 || netName->type == XCB_ATOM_STRING))
        return text(netName);
    if (name && name->format == 8 && name->type != XCB_ATOM_NONE) return text(name);
    return {};
}

// The title from the replies, waiting for them.
std::string takeTitle(xcb_connection_t* connection, const TitleRequests& requests, const Atoms& atoms,
                      std::uint32_t* pid) {
    xcb_get_property_reply_t* netName = xcb_get_property_reply(connection, requests.netName, nullptr);
    xcb_get_property_reply_t* name = xcb_get_property_reply(connection, requests.name, nullptr);
    std::string title = titleFrom(netName, name, atoms);
    std::free(netName);
    std::free(name);
    if (pid) {
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, requests.pid, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                *pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            std::free(reply);
        }
    }
    return title;
}

// A reply taken if it has come, without waiting; true once it is there (`reply` null for an error).
bool pollReply(xcb_connection_t* connection, unsigned int sequence, void** reply) {
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection, sequence, reply, &error)) return false;
    std::free(error);
    return true;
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

X11WindowTitles::~X11WindowTitles() {
    for (const Asked& asked : asked_) {
        std::free(asked.netNameReply);
        std::free(asked.nameReply);
    }
}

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
    titleRequests_ += windows.size();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Client client;
        client.window = windows[i];
        client.title = takeTitle(connection, requests[i], connection_->atoms, &client.pid);
        clients_.push_back(std::move(client));
    }
    std::sort(clients_.begin(), clients_.end(),
              [](const Client& a, const Client& b) { return a.window < b.window; });
}

// A report only marks what it changed; the server is asked once the waiting reports are handled.
void X11WindowTitles::handle(void* raw) {
    auto* event = static_cast<xcb_generic_event_t*>(raw);
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return; // errors for windows gone meanwhile too
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    const Atoms& atoms = connection_->atoms;
    if (property->window == connection_->root) {
        if (property->atom == atoms.clientList) clientListStale_ = true;
        return;
    }
    if (property->atom != atoms.netWmName && property->atom != XCB_ATOM_WM_NAME) return;
    const auto client = std::lower_bound(clients_.begin(), clients_.end(), property->window,
                                         [](const Client& c, std::uint32_t w) { return c.window < w; });
    if (client == clients_.end() || client->window != property->window || client->stale) return;
    client->stale = true;
    staleWindows_.push_back(client->window);
}

// One batch of requests for the stale titles (at most MaxTitlesPerBatch), answered later (collectTitles):
// waiting for the replies here would read every report the server still holds for us first.
void X11WindowTitles::askStaleTitles() {
    xcb_connection_t* connection = connection_->connection;
    const std::size_t count = std::min(staleWindows_.size(), MaxTitlesPerBatch);
    for (std::size_t i = 0; i < count; ++i) {
        const TitleRequests requests = askTitle(connection, staleWindows_[i], connection_->atoms, false);
        asked_.push_back({staleWindows_[i], requests.netName.sequence, requests.name.sequence});
        // Reports that come before the reply mark it stale again, and it is asked for again.
        const auto client = std::lower_bound(clients_.begin(), clients_.end(), staleWindows_[i],
                                             [](const Client& c, std::uint32_t w) { return c.window < w; });
        if (client != clients_.end() && client->window == staleWindows_[i]) client->stale = false;
    }
    staleWindows_.erase(staleWindows_.begin(), staleWindows_.begin() + static_cast<std::ptrdiff_t>(count));
    titleRequests_ += count;
    xcb_flush(connection);
}

// Takes the replies that have come, in order; true when any was taken.
bool X11WindowTitles::collectTitles() {
    xcb_connection_t* connection = connection_->connection;
    std::size_t taken = 0;
    for (; taken < asked_.size(); ++taken) {
        Asked& asked = asked_[taken];
        if (!asked.netNameDone &&
            !(asked.netNameDone = pollReply(connection, asked.netName, &asked.netNameReply)))
            break;
        if (!asked.nameDone && !(asked.nameDone = pollReply(connection, asked.name, &asked.nameReply))) break;
        std::string title =
            titleFrom(static_cast<const xcb_get_property_reply_t*>(asked.netNameReply),
                      static_cast<const xcb_get_property_reply_t*>(asked.nameReply), connection_->atoms);
        std::free(asked.netNameReply);
        std::free(asked.nameReply);
        const auto client = std::lower_bound(clients_.begin(), clients_.end(), asked.window,
                                             [](const Client& c, std::uint32_t w) { return c.window < w; });
        if (client == clients_.end() || client->window != asked.window) continue; // left the list meanwhile
        if (title != client->title) {
            client->title = std::move(title);
            titlesStale_ = true;
            ++revision_;
        }
    }
    asked_.erase(asked_.begin(), asked_.begin() + static_cast<std::ptrdiff_t>(taken));
    return taken > 0;
}

bool X11WindowTitles::processEvents() {
    if (!connection_) return false;
    xcb_connection_t* connection = connection_->connection;
    std::size_t handled = 0;
    for (;;) {
        // Reads what the socket holds (a little at a time), then what earlier replies brought along.
        while (handled < MaxEventsPerPass) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) break;
            handle(event);
            std::free(event);
            ++handled;
        }
        if (handled >= MaxEventsPerPass) return true;
        bool progressed = collectTitles();
        if (asked_.empty()) {
            if (clientListStale_) {
                // The list itself is read at once: it changes only as windows come and go.
                clientListStale_ = false;
                readClientList();
                progressed = true;
            } else if (!staleWindows_.empty()) {
                askStaleTitles();
                progressed = true;
            }
        }
        // Nothing more for now: the replies still to come make the descriptor readable.
        if (!progressed) return false;
    }
}

const std::vector<std::string>& X11WindowTitles::titles() {
    // Reports read from the socket while waiting for a reply wait in the queue, unseen by the watch on the
    // descriptor.
    processEvents();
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
        titles.push_back(takeTitle(connection, request, atoms, nullptr));
    return titles;
}

} // namespace quorp::platform
