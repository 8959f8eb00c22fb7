#pragma once
#include "setup/SetupRules.h"

#include <QObject>
#include <QString>
#include <utility>
#include <vector>

class QProcess;

namespace quorp::setup {

// Runs the package tool with administrator rights: tries each way of getting them in turn until one can be
// used, waits for the tool without blocking the event loop, and reports how it went.
class InstallerRun : public QObject {
    Q_OBJECT
public:
    using Attempt = std::pair<Rights, Command>;

    // The attempts for `action` on this machine, in the order they are tried.
    static std::vector<Attempt> attemptsFor(Action action, const std::filesystem::path& launcherFolder,
                                            bool runningAsRoot);

    InstallerRun(Action action, std::vector<Attempt> attempts, QObject* parent = nullptr);

    void start();

signals:
    // Emitted once: `message` is empty when the installer succeeded, else what to tell the user.
    void finished(const QString& message);

private:
    void startAttempt();
    void attemptEnded(const Outcome& outcome);

    Action action_;
    std::vector<Attempt> attempts_;
    std::size_t current_ = 0;
    QProcess* process_ = nullptr;
};

} // namespace quorp::setup
