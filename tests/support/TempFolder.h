#pragma once
// A folder of the running test's own, for the files a test reads and writes.
#include <filesystem>
#include <string>

namespace quorp::testing {

// A fresh, empty folder under GoogleTest's temporary folder, named after the running test, and removed with
// everything in it when the object goes, even where the test took permissions away. Every object makes a
// folder of its own.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    // The bytes of a file in the folder ("" when there is none), and a file written with exactly `content`.
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

} // namespace quorp::testing
