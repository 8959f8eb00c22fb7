#pragma once
// Message boxes and a browser that record what they were asked to show.
#include "net/MessageBoxes.h"

#include <functional>
#include <string>
#include <vector>

namespace quorp::net::test {

// Records every box; answers Yes or No as told.
class RecordingBoxes final : public MessageBoxes {
public:
    struct Box {
        std::string kind; // "information" or "yesno"
        std::string title;
        std::string text;
    };
    void information(const std::string& title, const std::string& text) override {
        boxes.push_back({"information", title, text});
        if (onBox) onBox();
    }
    bool askYesNo(const std::string& title, const std::string& text) override {
        boxes.push_back({"yesno", title, text});
        if (onBox) onBox();
        return answerYes;
    }
    std::vector<Box> boxes;
    bool answerYes = false;
    std::function<void()> onBox;
};

class RecordingBrowser final : public UrlOpener {
public:
    void openUrl(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

} // namespace quorp::net::test
