#include "platform/qt/AtspiWindowTitles.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace quorp::platform {

namespace {

const QString LauncherService = QStringLiteral("org.a11y.Bus");
const QString LauncherPath = QStringLiteral("/org/a11y/bus");
const QString StatusInterface = QStringLiteral("org.a11y.Status");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString RegistryService = QStringLiteral("org.a11y.atspi.Registry");
const QString RegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString RootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString AccessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString WindowEvents = QStringLiteral("org.a11y.atspi.Event.Window");
const QString ObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
const QString DBusService = QStringLiteral("org.freedesktop.DBus");
const QString DBusPath = QStringLiteral("/org/freedesktop/DBus");

// The roles of top-level windows (AtspiRole): alert, dialog, frame, window.
bool isTopLevelRole(std::uint32_t role) {
    return role == 2 || role == 16 || role == 23 || role == 69;
}

// Whether a GetState reply (two words of AtspiStateType bits) has the visible state: a program may keep
// its hidden windows among its children (Qt does), a minimised window is still visible.
bool isVisible(const QDBusMessage& reply) {
    constexpr int Visible = 30;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return false;
    const QVariant states = reply.arguments().constFirst();
    if (states.metaType() != QMetaType::fromType<QDBusArgument>()) return false;
    const QDBusArgument argument = states.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("au")) return false;
    QList<std::uint32_t> words;
    argument >> words;
    return !words.isEmpty() && (words.constFirst() & (1u << Visible)) != 0;
}

// An a(so) list of object references (bus name, path), at most `limit` of them.
std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply, std::size_t limit) {
    std::vector<std::pair<QString, QString>> found;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return found;
    const QVariant list = reply.arguments().constFirst();
    if (list.metaType() != QMetaType::fromType<QDBusArgument>()) return found;
    const QDBusArgument argument = list.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)")) return found;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString name;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> name >> path;
        argument.endStructure();
        if (found.size() < limit) found.emplace_back(name, path.path());
    }
    argument.endArray();
    return found;
}

// The value of a Properties.Get reply, or an invalid QVariant.
QVariant propertyValue(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// A title as UTF-8, cut to MaxTitleBytes without splitting a character.
std::string boundedTitle(const QString& name) {
    std::string title = name.toStdString();
    if (title.size() <= AtspiWindowTitles::MaxTitleBytes) return title;
    std::size_t end = AtspiWindowTitles::MaxTitleBytes;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80)
        --end;
    title.resize(end);
    return title;
}

} // namespace

AtspiWindowTitles::AtspiWindowTitles(const QDBusConnection& sessionBus, QObject* parent)
    : QObject(parent), session_(sessionBus),
      launcher_(LauncherService, sessionBus, QDBusServiceWatcher::WatchForOwnerChange), bus_(QString()) {
    refresh_.setSingleShot(true);
    refresh_.setInterval(50); // a burst of events becomes one round of reads
    connect(&refresh_, &QTimer::timeout, this, &AtspiWindowTitles::refresh);
    if (!session_.isConnected()) return;
    connect(&launcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        enabled_ = false;
        dropBus();
        readStatus();
    });
    session_.connect(LauncherService, LauncherPath, PropertiesInterface, QStringLiteral("PropertiesChanged"),
                     this, SLOT(onStatusChanged(QString, QVariantMap, QStringList)));
    readStatus();
}

AtspiWindowTitles::~AtspiWindowTitles() {
    dropBus();
}

// On the accessibility bus the registry may be started on demand, as every program there does.
QDBusPendingCall AtspiWindowTitles::call(const QDBusMessage& message) {
    return bus_.asyncCall(message, ReplyTimeoutMs);
}

// Both switches at once, without starting the launcher; no launcher, or one without them, means off.
void AtspiWindowTitles::readStatus() {
    QDBusMessage getAll = QDBusMessage::createMethodCall(LauncherService, LauncherPath, PropertiesInterface,
                                                         QStringLiteral("GetAll"));
    getAll << StatusInterface;
    getAll.setAutoStartService(false);
    const std::uint64_t reading = ++statusReading_;
    auto* pending = new QDBusPendingCallWatcher(session_.asyncCall(getAll, ReplyTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, reading](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (reading != statusReading_) return;
                const QDBusMessage reply = done->reply();
                QVariantMap properties;
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                    qvariant_cast<QDBusArgument>(reply.arguments().constFirst()) >> properties;
                follow(properties.value(QStringLiteral("IsEnabled")).toBool() ||
                       properties.value(QStringLiteral("ScreenReaderEnabled")).toBool());
            });
}

void AtspiWindowTitles::onStatusChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
    if (interface != StatusInterface) return;
    if (!changed.contains(QStringLiteral("IsEnabled")) &&
        !changed.contains(QStringLiteral("ScreenReaderEnabled")) && invalidated.isEmpty())
        return;
    readStatus(); // the other switch may be on
}

void AtspiWindowTitles::follow(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    dropBus();
    if (!enabled) return;
    const QDBusMessage getAddress = QDBusMessage::createMethodCall(
        LauncherService, LauncherPath, LauncherService, QStringLiteral("GetAddress"));
    const std::uint64_t attempt = connecting_;
    auto* pending = new QDBusPendingCallWatcher(session_.asyncCall(getAddress, ReplyTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, attempt](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusMessage reply = done->reply();
                if (attempt != connecting_ || !enabled_ || reply.type() != QDBusMessage::ReplyMessage ||
                    reply.arguments().isEmpty())
                    return;
                connectBus(reply.arguments().constFirst().toString());
            });
}

void AtspiWindowTitles::connectBus(const QString& address) {
    if (address.isEmpty()) return;
    static int connections = 0;
    connectionName_ = QStringLiteral("quorp-atspi-%1").arg(++connections);
    bus_ = QDBusConnection::connectToBus(address, connectionName_);
    if (!bus_.isConnected()) {
        dropBus();
        return;
    }
    connected_ = true;
    changed();
    bus_.connect(QString(), QString(), WindowEvents, QStringLiteral("Create"), this,
                 SLOT(onEvent(QDBusMessage)));
    bus_.connect(QString(), QString(), WindowEvents, QStringLiteral("Destroy"), this,
                 SLOT(onEvent(QDBusMessage)));
    bus_.connect(QString(), QString(), ObjectEvents, QStringLiteral("PropertyChange"), this,
                 SLOT(onEvent(QDBusMessage)));
    bus_.connect(QString(), QString(), ObjectEvents, QStringLiteral("ChildrenChanged"), this,
                 SLOT(onEvent(QDBusMessage)));
    bus_.connect(QString(), QString(), ObjectEvents, QStringLiteral("StateChanged"), this,
                 SLOT(onEvent(QDBusMessage)));
    bus_.connect(DBusService, DBusPath, DBusService, QStringLiteral("NameOwnerChanged"), this,
                 SLOT(onNameOwnerChanged(QString, QString, QString)));
    // Programs send only the events that someone has registered for, named as on the bus. Qt's programs tell
    // of a window hidden or destroyed only by state changes (of every kind: the registration's detail is
    // not looked at there).
    for (const char* event : {"Window:Create", "Window:Destroy", "Object:PropertyChange:AccessibleName",
                              "Object:ChildrenChanged", "Object:StateChanged:Showing"}) {
        QDBusMessage registration = QDBusMessage::createMethodCall(
            RegistryService, RegistryPath, RegistryService, QStringLiteral("RegisterEvent"));
        registration << QString::fromLatin1(event) << QStringList() << QString();
        call(registration);
    }
    listPrograms();
}

void AtspiWindowTitles::dropBus() {
    ++connecting_;
    const bool had = connected_ || !programs_.isEmpty();
    connected_ = false;
    programs_.clear();
    readDue_.clear();
    listDue_ = false;
    refresh_.stop();
    if (!connectionName_.isEmpty()) {
        bus_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionName_);
        connectionName_.clear();
    }
    if (had) changed();
}

void AtspiWindowTitles::changed() {
    titlesStale_ = true;
    ++revision_;
}

void AtspiWindowTitles::schedule() {
    if (!refresh_.isActive()) refresh_.start();
}

void AtspiWindowTitles::refresh() {
    if (!connected_) return;
    if (listDue_) {
        listDue_ = false;
        listPrograms();
    }
    const QSet<QString> due = std::exchange(readDue_, {});
    for (const QString& busName : due)
        if (programs_.contains(busName)) readProgram(busName);
}

// The registry's children are the programs: new ones are read, those gone are dropped.
void AtspiWindowTitles::listPrograms() {
    QDBusMessage getChildren = QDBusMessage::createMethodCall(RegistryService, RootPath, AccessibleInterface,
                                                              QStringLiteral("GetChildren"));
    const std::uint64_t listing = ++listing_;
    auto* pending = new QDBusPendingCallWatcher(call(getChildren), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, listing](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (listing != listing_ || !connected_) return;
                const QDBusMessage reply = done->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) return;
                QHash<QString, QString> listed;
                for (const auto& [busName, path] : references(reply, MaxPrograms))
                    listed.insert(busName, path);
                bool dropped = false;
                for (auto it = programs_.begin(); it != programs_.end();) {
                    if (listed.contains(it.key())) {
                        ++it;
                    } else {
                        dropped = dropped || !it->windows.empty();
                        it = programs_.erase(it);
                    }
                }
                if (dropped) changed();
                for (auto it = listed.cbegin(); it != listed.cend(); ++it)
                    if (!programs_.contains(it.key())) {
                        programs_.insert(it.key(), Program{it.value(), 0, false, {}});
                        readProgram(it.key());
                    }
            });
}

// First whose process the program is (ours is left out), then its windows.
void AtspiWindowTitles::readProgram(const QString& busName) {
    Program& program = programs_[busName];
    const std::uint64_t reading = program.reading = ++readings_;
    if (program.own) return;
    QDBusMessage getPid = QDBusMessage::createMethodCall(DBusService, DBusPath, DBusService,
                                                         QStringLiteral("GetConnectionUnixProcessID"));
    getPid << busName;
    auto* pending = new QDBusPendingCallWatcher(call(getPid), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, busName, reading](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const auto found = programs_.find(busName);
                if (found == programs_.end() || found->reading != reading) return;
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                    reply.arguments().constFirst().toLongLong() == static_cast<qlonglong>(getpid())) {
                    found->own = true;
                    if (!found->windows.empty()) {
                        found->windows.clear();
                        changed();
                    }
                    return;
                }
                readWindows(busName, reading);
            });
}

// The program's children, and of each its role and name; the program's windows are replaced once all have
// answered (or failed to), a child that did not answer is left out.
void AtspiWindowTitles::readWindows(const QString& busName, std::uint64_t reading) {
    QDBusMessage getChildren = QDBusMessage::createMethodCall(
        busName, programs_.value(busName).path, AccessibleInterface, QStringLiteral("GetChildren"));
    auto* pending = new QDBusPendingCallWatcher(call(getChildren), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, busName, reading](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const auto found = programs_.find(busName);
                if (found == programs_.end() || found->reading != reading) return;
                const QDBusMessage reply = done->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) { // skipped until its next event
                    if (!found->windows.empty()) {
                        found->windows.clear();
                        changed();
                    }
                    return;
                }
                std::size_t others = 0;
                for (auto it = programs_.cbegin(); it != programs_.cend(); ++it)
                    if (it.key() != busName) others += it->windows.size();
                const std::size_t room = others < MaxWindows ? MaxWindows - others : 0;
                const auto children = references(reply, room);

                struct Gathering {
                    std::vector<Window> windows;
                    std::vector<bool> topLevel;
                    std::size_t waiting = 0;
                };
                auto gathering = std::make_shared<Gathering>();
                gathering->windows.resize(children.size());
                gathering->topLevel.assign(children.size(), false);
                gathering->waiting = children.size() * 3 + 1;
                auto answered = [this, busName, reading, gathering] {
                    if (--gathering->waiting != 0) return;
                    const auto program = programs_.find(busName);
                    if (program == programs_.end() || program->reading != reading) return;
                    std::vector<Window> windows;
                    for (std::size_t i = 0; i < gathering->windows.size(); ++i)
                        if (gathering->topLevel[i]) windows.push_back(std::move(gathering->windows[i]));
                    const bool same = std::equal(
                        windows.begin(), windows.end(), program->windows.begin(), program->windows.end(),
                        [](const Window& a, const Window& b) {
                            return a.path == b.path && a.title == b.title && a.visible == b.visible;
                        });
                    program->windows = std::move(windows);
                    if (!same) changed();
                };
                for (std::size_t i = 0; i < children.size(); ++i) {
                    const auto& [childBus, childPath] = children[i];
                    gathering->windows[i].path = childPath;
                    QDBusMessage getRole = QDBusMessage::createMethodCall(
                        childBus, childPath, AccessibleInterface, QStringLiteral("GetRole"));
                    auto* role = new QDBusPendingCallWatcher(call(getRole), this);
                    connect(role, &QDBusPendingCallWatcher::finished, this,
                            [gathering, i, answered](QDBusPendingCallWatcher* roleDone) {
                                roleDone->deleteLater();
                                const QDBusMessage roleReply = roleDone->reply();
                                gathering->topLevel[i] =
                                    roleReply.type() == QDBusMessage::ReplyMessage &&
                                    !roleReply.arguments().isEmpty() &&
                                    isTopLevelRole(roleReply.arguments().constFirst().toUInt());
                                answered();
                            });
                    QDBusMessage getState = QDBusMessage::createMethodCall(
                        childBus, childPath, AccessibleInterface, QStringLiteral("GetState"));
                    auto* state = new QDBusPendingCallWatcher(call(getState), this);
                    connect(state, &QDBusPendingCallWatcher::finished, this,
                            [gathering, i, answered](QDBusPendingCallWatcher* stateDone) {
                                stateDone->deleteLater();
                                gathering->windows[i].visible = isVisible(stateDone->reply());
                                answered();
                            });
                    QDBusMessage getName = QDBusMessage::createMethodCall(
                        childBus, childPath, PropertiesInterface, QStringLiteral("Get"));
                    getName << AccessibleInterface << QStringLiteral("Name");
                    auto* name = new QDBusPendingCallWatcher(call(getName), this);
                    connect(name, &QDBusPendingCallWatcher::finished, this,
                            [gathering, i, answered](QDBusPendingCallWatcher* nameDone) {
                                nameDone->deleteLater();
                                gathering->windows[i].title =
                                    boundedTitle(propertyValue(nameDone->reply()).toString());
                                answered();
                            });
                }
                answered(); // the program's own share: with no children, the list is empty now
            });
}

void AtspiWindowTitles::onEvent(const QDBusMessage& event) {
    if (!connected_) return;
    const QString sender = event.service();
    const auto program = programs_.find(sender);
    if (program == programs_.end()) {
        // The registry's desktop object: a program came or went.
        if (event.member() == QLatin1String("ChildrenChanged") && event.path() == RootPath) {
            listDue_ = true;
            schedule();
        }
        return;
    }
    if (program->own) return;
    if (event.interface() == WindowEvents ||
        (event.member() == QLatin1String("ChildrenChanged") && event.path() == program->path)) {
        readDue_.insert(sender);
        schedule();
        return;
    }
    const QString kind = event.arguments().isEmpty() ? QString() : event.arguments().constFirst().toString();
    if (event.member() == QLatin1String("StateChanged")) {
        // Shown or hidden: which object it is takes a call to find out, as much as reading the program's
        // windows afresh (Qt tells of a new window only so).
        if (kind == QLatin1String("showing") || kind == QLatin1String("visible") ||
            kind == QLatin1String("defunct")) {
            readDue_.insert(sender);
            schedule();
        }
        return;
    }
    const auto window = std::find_if(program->windows.begin(), program->windows.end(),
                                     [&](const Window& known) { return known.path == event.path(); });
    if (window == program->windows.end()) return;
    if (event.member() != QLatin1String("PropertyChange") || kind != QLatin1String("accessible-name")) return;
    QVariant name = event.arguments().size() > 3 ? event.arguments().at(3) : QVariant();
    if (name.metaType() == QMetaType::fromType<QDBusVariant>()) name = name.value<QDBusVariant>().variant();
    if (name.metaType() != QMetaType::fromType<QString>()) { // read it afresh
        readDue_.insert(sender);
        schedule();
        return;
    }
    std::string title = boundedTitle(name.toString());
    if (title != window->title) {
        window->title = std::move(title);
        changed();
    }
}

void AtspiWindowTitles::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    if (!newOwner.isEmpty()) return;
    const auto program = programs_.find(name);
    if (program == programs_.end()) return;
    if (!program->windows.empty()) changed();
    programs_.erase(program);
}

const std::vector<std::string>& AtspiWindowTitles::titles() {
    if (!titlesStale_) return titles_;
    titles_.clear();
    for (const Program& program : std::as_const(programs_))
        for (const Window& window : program.windows)
            if (!program.own && window.visible && !window.title.empty() && titles_.size() < MaxWindows)
                titles_.push_back(window.title);
    titlesStale_ = false;
    return titles_;
}

} // namespace quorp::platform
