// quorp-say: hands a text to the running quorp through its inbox. See QuorpSay.cpp for the usage text.
#include "tools/quorp-say/QuorpSay.h"

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <langinfo.h>
#include <unistd.h>

namespace {

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path executableFolder() {
    std::error_code error;
    // /proc/self/exe links to the running program; when it cannot be read, an empty path is passed
    // on as the executable's folder.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    // Takes the character type from the user's locale, so that nl_langinfo(CODESET) below names
    // the user's character set and not the C locale's.
    std::setlocale(LC_CTYPE, "");
    quorp::tools::SayEnvironment environment;
    environment.executableFolder = executableFolder();
    environment.xdgRuntimeDir = environmentText("XDG_RUNTIME_DIR");
    environment.xdgDataHome = environmentText("XDG_DATA_HOME");
    environment.home = environmentText("HOME");
    environment.uid = ::getuid();
    environment.charset = nl_langinfo(CODESET);

    // Skips the program name when there is one; argc may be zero.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return quorp::tools::RunQuorpSay(arguments, std::cin, std::cout, std::cerr, environment);
}
