#include "setup/PackagePlace.h"

#include <sys/stat.h>

#include <vector>

namespace quorp::setup {

namespace {

PlaceFacts factsOf(const std::filesystem::path& path, const struct stat& status) {
    PlaceFacts facts;
    facts.path = path;
    if (S_ISREG(status.st_mode))
        facts.kind = PlaceFacts::Kind::RegularFile;
    else if (S_ISDIR(status.st_mode))
        facts.kind = PlaceFacts::Kind::Folder;
    else if (S_ISLNK(status.st_mode))
        facts.kind = PlaceFacts::Kind::Link;
    facts.owner = status.st_uid;
    facts.mode = status.st_mode & 07777;
    return facts;
}

} // namespace

std::string packagePlaceProblem(const std::filesystem::path& package, unsigned user) {
    struct stat status {};
    if (::lstat(package.c_str(), &status) != 0) return missingPackageMessage(package);
    const PlaceFacts packageFacts = factsOf(package, status);
    std::vector<PlaceFacts> folders;
    // Every folder the path passes through, as written: that is the way the package tool takes.
    std::filesystem::path folder = package.parent_path();
    for (;;) {
        // A folder that cannot be looked at is reported as not being one.
        PlaceFacts facts{folder, PlaceFacts::Kind::Other, 0, 0};
        if (::lstat(folder.c_str(), &status) == 0) facts = factsOf(folder, status);
        folders.push_back(facts);
        if (folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    return unsafePackageMessage(packageFacts, folders, user);
}

} // namespace quorp::setup
