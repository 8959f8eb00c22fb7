#include "setup/qt/InstallerRun.h"

#include "platform/qt/Utf8.h"

#include <QProcess>
#include <QStandardPaths>

namespace quorp::setup {

namespace {

// The end of the installer's error output is where it says what went wrong.
constexpr qsizetype KeptErrorOutput = 2000;

} // namespace

std::vector<InstallerRun::Attempt>
InstallerRun::attemptsFor(Action action, const std::filesystem::path& launcherFolder, bool runningAsRoot) {
    const Command tool = packageToolCommand(action, launcherFolder);
    // Debian's choice of terminal, or xterm where no choice was made.
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty()
                                 ? QStringLiteral("xterm")
                                 : QStringLiteral("x-terminal-emulator");
    std::vector<Attempt> attempts;
    for (const Rights rights : rightsToTry(runningAsRoot))
        attempts.emplace_back(rights, withRights(tool, rights, ui::toUtf8(terminal)));
    return attempts;
}

InstallerRun::InstallerRun(Action action, std::vector<Attempt> attempts, QObject* parent)
    : QObject(parent), action_(action), attempts_(std::move(attempts)) {}

void InstallerRun::start() {
    current_ = 0;
    startAttempt();
}

void InstallerRun::startAttempt() {
    const Command& command = attempts_[current_].second;
    if (process_) process_->deleteLater();
    process_ = new QProcess(this);
    process_->setProgram(ui::toQt(command.program));
    QStringList arguments;
    for (const std::string& argument : command.arguments)
        arguments << ui::toQt(argument);
    process_->setArguments(arguments);
    // Nothing may wait for an answer on a terminal that is not there (the command itself sets
    // DEBIAN_FRONTEND, which pkexec and sudo would not pass on from here).
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());

    QProcess* process = process_;
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || process != process_) return;
        Outcome outcome;
        outcome.started = false;
        attemptEnded(outcome);
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (process != process_) return;
        Outcome outcome;
        outcome.crashed = status == QProcess::CrashExit;
        outcome.exitStatus = exitCode;
        const QByteArray errors = process->readAllStandardError().right(KeptErrorOutput).trimmed();
        outcome.errorOutput = errors.toStdString();
        attemptEnded(outcome);
    });
    process_->start();
}

void InstallerRun::attemptEnded(const Outcome& outcome) {
    const auto& [rights, command] = attempts_[current_];
    if (tryNextRights(rights, outcome) && current_ + 1 < attempts_.size()) {
        ++current_;
        startAttempt();
        return;
    }
    emit finished(ui::toQt(failureMessage(action_, rights, command, outcome)));
}

} // namespace quorp::setup
