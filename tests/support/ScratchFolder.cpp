// Scratch folders of the tests: see ScratchFolder.h.
#include "tests/support/ScratchFolder.h"

#include <fstream>
#include <random>

ScratchFolder::ScratchFolder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("scratch-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, which must not leave
    // a destructor.
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::Write(const std::string& relativePath,
                                 const std::vector<std::uint8_t>& bytes) {
    // The path given must be relative: joining an absolute one would drop the scratch folder from
    // the result.
    std::filesystem::path file = path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

InFolder::InFolder(const std::filesystem::path& folder)
    : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

InFolder::~InFolder() {
    std::error_code ignored;
    // An InFolder set to a scratch folder should be declared after it, so that this step leaves
    // the folder before it is removed.
    std::filesystem::current_path(previous, ignored);
}
