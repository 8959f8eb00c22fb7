#pragma once
#include <xcb/xcb.h>

namespace quorp::platform {

// The X server's number for the atom `name`; XCB_ATOM_NONE when the server does not answer or, with
// `onlyIfExists`, when no client has made that atom yet (then no window can carry it either).
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);

} // namespace quorp::platform
