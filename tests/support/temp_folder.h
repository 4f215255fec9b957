#pragma once
// A temporary folder that lives as long as the object.

#include <filesystem>
#include <string>
#include <string_view>

namespace vestro::testing {

/// A fresh folder under the system temp folder, unique to this process and this object (made with
/// mkdtemp, named "vestro-<prefix>-XXXXXX"). The destructor removes it with everything in it and
/// ignores any error doing so. Throws std::runtime_error when the folder cannot be made.
class TempFolder {
  public:
    explicit TempFolder(std::string_view prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// The path of something inside the folder (nothing is created).
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
    /// Writes a file inside the folder (creating the folders on the way); returns its path.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

} // namespace vestro::testing
