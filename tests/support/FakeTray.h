/*
 * Tray icon double for tests that logs each request as a string in call order; add and remove also
 * set the shown flag that isShown reports.
 */
#pragma once
#include "platform/TrayIcon.h"

#include <functional>
#include <string>
#include <vector>

namespace quorp::testing {

// A tray icon that records what is asked of it, in order.
struct FakeTray : platform::TrayIcon {
    std::vector<std::string> log;
    bool shown = false;
    void add(const std::string& tip) override {
        shown = true;
        log.push_back("add:" + tip);
    }
    void setTip(const std::string& tip) override { log.push_back("tip:" + tip); }
    void remove() override {
        shown = false;
        log.push_back("remove");
    }
    bool isShown() const override { return shown; }
    void showMenu() override { log.push_back("menu"); }
    // Drops the handler, so no click ever reaches the code under test.
    void setClickHandler(std::function<void(platform::TrayButton, platform::KeyModifiers)>) override {}
};

} // namespace quorp::testing
