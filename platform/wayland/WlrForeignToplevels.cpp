/*
 * Keeps a list of the compositor's windows from the wlr foreign-toplevel manager, on a connection
 * of its own. Each handle the manager announces gets a Toplevel, owned by toplevels_, which is
 * also the listener data for that handle's events. Reports fill pending, and done copies them
 * over. Any change to what titles() shows sets titlesStale_ and raises revision_. A closed window,
 * a finished manager or a lost connection destroys handles and removes their entries.
 */
#include "platform/wayland/WlrForeignToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cctype>

namespace quorp::platform {

// The listeners of the compositor's reports on one window: a batch of title, app_id and state reports is
// kept aside until its done report, and then applied at once.
struct ToplevelEvents {
    using Toplevel = WlrForeignToplevels::Toplevel;
    // The data is the Toplevel registered in added; its address stays fixed because toplevels_
    // holds it through a unique_ptr.
    static Toplevel& of(void* data) { return *static_cast<Toplevel*>(data); }

    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        // A null title is kept as empty, which titles() leaves out.
        of(data).pending.title = title ? title : "";
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        of(data).pending.appId = appId ? appId : "";
    }
    static void output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        Toplevel& toplevel = of(data);
        // Each report lists every current state, so both flags start false and only the states
        // named now set them again.
        toplevel.pending.activated = false;
        toplevel.pending.fullScreen = false;
        const auto* state = static_cast<const std::uint32_t*>(states->data);
        // The array's size is in bytes: 8 bytes hold two states.
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
                toplevel.pending.activated = true;
            if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN)
                toplevel.pending.fullScreen = true;
        }
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) { of(data).owner->completed(of(data)); }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) { of(data).owner->closed(of(data)); }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    // The order follows the protocol's listener; output serves for both output enter and output
    // leave.
    static constexpr zwlr_foreign_toplevel_handle_v1_listener Listener = {title, appId, output, output,
                                                                          state, done,  closed, parent};
};

namespace {

// Compares byte by byte, ignoring case; strings of different lengths never match.
bool sameAppId(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

WlrForeignToplevels::WlrForeignToplevels(const std::string& displayName) : connection_(displayName) {
    if (const WaylandConnection::Global* manager =
            connection_.find(zwlr_foreign_toplevel_manager_v1_interface.name)) {
        // Up to version 3, that of the file the code is generated from; full screen is reported from 2 on.
        manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            connection_.bind(*manager, &zwlr_foreign_toplevel_manager_v1_interface, 3));
        static const zwlr_foreign_toplevel_manager_v1_listener listener = {
            [](void* self, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
                static_cast<WlrForeignToplevels*>(self)->added(handle);
            },
            [](void* self, zwlr_foreign_toplevel_manager_v1*) {
                static_cast<WlrForeignToplevels*>(self)->finished();
            }};
        // bind returns null when the connection is not open, and then no listener is added.
        if (manager_) zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &listener, this);
    }
    // Watched even without a manager, so a lost connection still clears the list.
    connection_.watch([this] { lost(); });
}

WlrForeignToplevels::~WlrForeignToplevels() {
    for (const auto& toplevel : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    connection_.flush();
}

void WlrForeignToplevels::added(zwlr_foreign_toplevel_handle_v1* handle) {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = this;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &ToplevelEvents::Listener, toplevel.get());
    toplevels_.push_back(std::move(toplevel));
}

void WlrForeignToplevels::completed(Toplevel& toplevel) {
    // Only a new window or a changed title or app_id changes what titles() shows; activation and
    // full screen do not, though isBusy reads them at once.
    const bool listChanged = !toplevel.described || toplevel.title != toplevel.pending.title ||
                             toplevel.appId != toplevel.pending.appId;
    toplevel.title = toplevel.pending.title;
    toplevel.appId = toplevel.pending.appId;
    toplevel.activated = toplevel.pending.activated;
    toplevel.fullScreen = toplevel.pending.fullScreen;
    toplevel.described = true;
    if (listChanged) {
        titlesStale_ = true;
        ++revision_;
    }
}

void WlrForeignToplevels::closed(Toplevel& toplevel) {
    // The handle is destroyed before the erase frees the Toplevel. A window never described was
    // never in the titles, so revision_ stays the same.
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    if (toplevel.described) {
        titlesStale_ = true;
        ++revision_;
    }
    toplevels_.erase(std::find_if(toplevels_.begin(), toplevels_.end(),
                                  [&](const auto& kept) { return kept.get() == &toplevel; }));
}

void WlrForeignToplevels::finished() {
    // The compositor has ended the list and destroyed its side of the manager.
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    // The windows still listed are dropped, as for a lost connection.
    lost();
}

void WlrForeignToplevels::lost() {
    for (const auto& toplevel : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    toplevels_.clear();
    titlesStale_ = true;
    ++revision_;
}

const std::vector<std::string>& WlrForeignToplevels::titles() {
    // The cached list is rebuilt only after a change. It leaves out windows not yet described,
    // untitled ones and those with the program's own app id.
    if (!titlesStale_) return titles_;
    titles_.clear();
    for (const auto& toplevel : toplevels_)
        if (toplevel->described && !toplevel->title.empty() && !sameAppId(toplevel->appId, ownAppId_))
            titles_.push_back(toplevel->title);
    titlesStale_ = false;
    return titles_;
}

bool WlrForeignToplevels::isBusy() const {
    return std::any_of(toplevels_.begin(), toplevels_.end(), [](const auto& toplevel) {
        return toplevel->described && toplevel->activated && toplevel->fullScreen;
    });
}

void WlrForeignToplevels::setOwnAppId(const std::string& appId) {
    ownAppId_ = appId;
    // Changing the own app id changes which windows titles() leaves out.
    titlesStale_ = true;
    ++revision_;
}

} // namespace quorp::platform
