#pragma once
// The fixture weather page, as a server would send it.
#include <fstream>
#include <sstream>
#include <string>

namespace quorp::weather::test {

inline std::string fixturePage(const std::string& name = "springfield.html") {
    std::ifstream file(std::string(QUORP_WEATHER_PAGES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::string httpReply(const std::string& body, const std::string& extraHeaders = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n" + extraHeaders +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The text with its first `from` replaced by `to`; the text unchanged when `from` is not in it.
inline std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

} // namespace quorp::weather::test
