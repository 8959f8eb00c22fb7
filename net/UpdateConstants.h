#pragma once

namespace quorp::net {

// The program's own version, compared as exact text with the update server's.
inline constexpr const char* QuorpVersion = "5.1";

// The update server: the program fetches UpdateFilePath from it over plain HTTP on port 80.
inline constexpr const char* UpdateHost = "updates.quorp.example";
inline constexpr const char* UpdateFilePath = "/quorp/quorp.upd";
// The product page, opened in the user's browser when the user wants the update.
inline constexpr const char* ProductPageUrl = "https://www.quorp.example/";

// For tests of the whole program only: when this environment variable holds a host name, the update
// check asks that host instead of UpdateHost (still on port 80). UpdateHostFor() is the one reader.
inline constexpr const char* UpdateHostTestVariable = "QUORP_TEST_UPDATE_HOST";

} // namespace quorp::net
