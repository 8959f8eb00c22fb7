#pragma once
// For fuzz targets whose reader takes a file: writes each input to one file in a private folder, in memory
// where the system offers it (/dev/shm), so that a run reaches millions of inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quorp::fuzz {

class FuzzFile {
public:
    explicit FuzzFile(const char* name) {
        std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = (base / "quorp-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        file_ = folder_ / name;
    }
    ~FuzzFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const std::filesystem::path& write(const std::uint8_t* data, std::size_t size) {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
        return file_;
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

} // namespace quorp::fuzz
