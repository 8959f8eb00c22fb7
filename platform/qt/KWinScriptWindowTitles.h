#pragma once
#include "platform/BusySignal.h"
#include "platform/WindowTitles.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorp::platform {

// The windows of KDE's compositor (KWin), native Wayland ones included, which no ordinary client may list:
// a small KWin script, loaded through KWin's scripting interface on the session bus, reports every window
// and each change of it back to this object, which is registered on the program's own connection. Their
// titles, and as a busy sign whether the active window is full screen.
//
// At start the script is written to the private runtime folder and loaded under the plugin name
// PluginName, after unloading one of that name (left behind by a copy that crashed); it is unloaded again
// when this object goes, and loaded afresh whenever KWin changes hands. Only calls from KWin's own
// connection are accepted, and what they carry is bounded (MaxWindows windows, titles of MaxTitleBytes).
// KWin lists the X clients of its Xwayland server too, so an X window may also be in the X server's list
// (which the window announcer, matching titles, does not mind). The program's own windows are left out:
// resource class "quorp", in any case.
class KWinScriptWindowTitles final : public QObject,
                                     public WindowTitles,
                                     public BusySignal,
                                     protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorp.KWinWindows")
public:
    static constexpr const char* PluginName = "quorp-window-titles";
    static constexpr const char* ObjectPath = "/org/quorp/KWinWindows";
    static constexpr const char* OwnResourceClass = "quorp";
    static constexpr std::size_t MaxWindows = 1000;
    static constexpr std::size_t MaxTitleBytes = 1024;

    // `scriptFolder` empty: the user's runtime folder.
    explicit KWinScriptWindowTitles(const QDBusConnection& bus, std::filesystem::path scriptFolder = {},
                                    QObject* parent = nullptr);
    ~KWinScriptWindowTitles() override;
    KWinScriptWindowTitles(const KWinScriptWindowTitles&) = delete;
    KWinScriptWindowTitles& operator=(const KWinScriptWindowTitles&) = delete;

    // True while KWin runs the script; false without KWin or its scripting interface, and from the moment
    // KWin leaves the bus.
    bool isAvailable() const override { return available_; }
    const std::vector<std::string>& titles() override;
    std::uint64_t revision() const override { return revision_; }
    // True while the active window is full screen.
    bool isBusy() const override;

    // The script's reports, called by KWin over the bus.
public slots:
    Q_SCRIPTABLE void Reset();
    Q_SCRIPTABLE void Window(const QString& id, const QString& caption, const QString& resourceClass,
                             bool fullScreen);
    Q_SCRIPTABLE void Removed(const QString& id);
    Q_SCRIPTABLE void Activated(const QString& id);

private:
    struct Entry {
        std::string id, title;
        bool own = false, fullScreen = false;
    };

    bool fromKWin();
    void start(const QString& owner);
    void loadScript(unsigned generation);
    void runScript(unsigned generation, int id, bool newPath);
    void clear();
    void changed();

    QDBusConnection bus_;
    std::filesystem::path scriptPath_;
    QDBusServiceWatcher watcher_;
    bool registered_ = false;
    unsigned generation_ = 0; // replies to calls made for an earlier owner of KWin's name are dropped
    QString owner_;           // KWin's unique name, the only sender whose reports count
    bool loaded_ = false;     // a script of ours may be loaded in KWin
    bool available_ = false;
    std::vector<Entry> windows_;
    std::string active_;
    std::vector<std::string> titles_;
    bool titlesStale_ = true;
    std::uint64_t revision_ = 1;
};

} // namespace quorp::platform
