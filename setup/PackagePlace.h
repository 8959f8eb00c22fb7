#pragma once
#include "setup/SetupRules.h"

#include <filesystem>
#include <string>

namespace quorp::setup {

// Looks at the package file and every folder above it (without following links) and returns what to tell
// the user instead of installing it: missingPackageMessage when it is not there, unsafePackageMessage when
// others could change it, empty when it may be installed by `user` with administrator rights. `package` is
// absolute.
std::string packagePlaceProblem(const std::filesystem::path& package, unsigned user);

} // namespace quorp::setup
