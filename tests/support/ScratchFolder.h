#pragma once
// Folders of a test's own under the system's temporary folder (TMPDIR on POSIX), which the test
// removes with everything in it however it ends: the destructor runs also when an assertion ends
// the test early. The test command checks that the temporary folder holds nothing afterwards.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh folder with a name no other test program running at the same time takes, removed with
// the object.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to the relative path (folders made as needed); the full path.
    std::string Write(const std::string& relativePath, const std::vector<std::uint8_t>& bytes);
    const std::filesystem::path& Path() const { return path; }

  private:
    std::filesystem::path path;
};

// Makes a folder the current directory for the life of the object.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous;
};
