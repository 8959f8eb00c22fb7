/*
 * Asks the X server for an atom's number with one intern request and waits for the reply.
 */
#include "platform/x11/XcbAtom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorp::platform {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists ? 1 : 0, length, name), nullptr);
    // A missing reply gives XCB_ATOM_NONE. XCB allocates the reply with malloc, so free() releases
    // it, and free(nullptr) does nothing.
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace quorp::platform
