#pragma once
#include <string>

namespace quorp::net {

// The message boxes the network features show. Texts are single-byte (Latin-1) and shown as plain text.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Information icon and an OK button; returns when the user has closed it.
    virtual void information(const std::string& title, const std::string& text) = 0;
    // Yes and No buttons, no icon; true when the user chose Yes.
    virtual bool askYesNo(const std::string& title, const std::string& text) = 0;
};

// Shows a web address in the user's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void openUrl(const std::string& url) = 0;
};

} // namespace quorp::net
