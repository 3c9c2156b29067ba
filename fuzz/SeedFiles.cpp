/*
 * Writes each named byte list to a file of that name in one folder and turns the outcome into an
 * exit status. It stops at the first failure, leaving earlier files in place.
 */
#include "fuzz/SeedFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int WriteSeedFiles(int argc, char** argv, const std::vector<SeedFile>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "seeds");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Taking the error code keeps a failure here from throwing; without a folder, the first file
    // fails to open.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0],
                         (folder / name).string().c_str());
            return 1;
        }
    }
    return 0;
}
