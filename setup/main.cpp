// setup: shows the licence and installs the program's package beside it, or, started with "/u", offers to
// remove the installed package.
#include "setup/PackagePlace.h"
#include "setup/SetupRules.h"
#include "setup/qt/InstallerRun.h"
#include "setup/qt/frmSetupMain.h"
#include "setup/qt/frmSetupUninstall.h"

#include <QApplication>
#include <QMessageBox>
#include <filesystem>
#include <unistd.h>

using namespace quorp::setup;

namespace {

#ifdef QUORP_SETUP_VISTA
constexpr Edition ThisEdition = Edition::Vista;
#else
constexpr Edition ThisEdition = Edition::XP;
#endif

// Shows what went wrong, if anything, and ends the launcher.
void report(const QString& message) {
    if (!message.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(textsFor(ThisEdition).mainCaption),
                        message, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("setupFailed"));
        box.exec();
    }
    QApplication::exit(message.isEmpty() ? 0 : 1);
}

// Closes the windows, runs the package tool and reports how it went; the launcher ends afterwards.
void runInstaller(Action action, const std::filesystem::path& folder) {
    // The package is installed as root: nobody but the user and root may be able to change it meanwhile.
    if (action == Action::Install) {
        const std::string problem = packagePlaceProblem(folder / PackageFileName, ::geteuid());
        if (!problem.empty()) {
            report(QString::fromStdString(problem));
            return;
        }
    }
    auto* run = new InstallerRun(action, InstallerRun::attemptsFor(action, folder, ::geteuid() == 0), qApp);
    QObject::connect(run, &InstallerRun::finished, qApp, &report);
    run->start();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("setup"));
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();

    frmSetupMain licence(ThisEdition);
    frmSetupUninstall removal(ThisEdition);
    QObject::connect(&licence, &frmSetupMain::disagreed, &app, [] { QApplication::exit(0); });
    QObject::connect(&licence, &frmSetupMain::agreed, &app, [&] {
        licence.hide();
        runInstaller(Action::Install, folder);
    });
    QObject::connect(&removal, &frmSetupUninstall::cancelled, &app, [] { QApplication::exit(0); });
    QObject::connect(&removal, &frmSetupUninstall::next, &app, [&] {
        removal.hide();
        runInstaller(Action::Remove, folder);
    });

    if (modeForArguments(arguments) == SetupMode::Remove)
        removal.show();
    else
        licence.show();
    return QApplication::exec();
}
