#pragma once
// A temporary folder per test.

#include <filesystem>

namespace engine::tracking::testing {

/// A folder unique to the running test, removed when the object dies.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace engine::tracking::testing
