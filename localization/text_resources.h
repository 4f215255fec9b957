#pragma once
// Text resources of the app package, read by resource name: "InfoData/vestro_english_ui" is the file
// <application data folder>/Resources/InfoData/vestro_english_ui.json. The package folder is read-only;
// nothing here writes. Names are plain relative paths: ".." segments and absolute names are refused,
// so a name built from a stored setting cannot reach outside the package's resources.

#include <string>
#include <string_view>

struct TextResource {
    std::string text;  ///< the whole file, bytes unchanged
    std::string error; ///< empty when the resource was read; otherwise why not, naming the resource

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

class TextResources {
  public:
    /// The folder resource names start from: the application data folder + "/Resources".
    static std::string folder();
    /// Reads the resource of that name (without its ".json" ending).
    static TextResource load(std::string_view name);
};
