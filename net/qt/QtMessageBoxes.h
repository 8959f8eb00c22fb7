#pragma once
#include "net/MessageBoxes.h"

namespace quorp::net {

// Application-modal QMessageBoxes without an owner window. Texts are shown as plain text, never as markup,
// whatever a server put into them.
class QtMessageBoxes final : public MessageBoxes {
public:
    void information(const std::string& title, const std::string& text) override;
    bool askYesNo(const std::string& title, const std::string& text) override;
};

// The desktop's browser through QDesktopServices; no shell is involved.
class DesktopUrlOpener final : public UrlOpener {
public:
    void openUrl(const std::string& url) override;
};

} // namespace quorp::net
