/*
 * Reads a whole JSON file from the app's Resources folder by name. load checks the name before
 * building a path from it, and reports a refused name or a file that does not open in the result's
 * error text.
 */
#include "localization/text_resources.h"

#include "engine/core/runtime.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string TextResources::folder() {
    return (fs::path(engine::Runtime::current().app().dataPath) / "Resources").string();
}

namespace {
bool isPlainRelativeName(std::string_view name) {
    if (name.empty()) return false;
    fs::path p{std::string(name)};
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path segments, so "a/../b" is refused while "a..b" passes.
    for (const auto& segment : p)
        if (segment == "..") return false;
    return true;
}
} // namespace

TextResource TextResources::load(std::string_view name) {
    TextResource r;
    const std::string label = "text resource '" + std::string(name) + "'";
    if (!isPlainRelativeName(name)) {
        r.error = label + " is not a plain resource name";
        return r;
    }
    const fs::path file = fs::path(folder()) / (std::string(name) + ".json");
    // Binary mode keeps line endings as stored; an empty file gives empty text and no error.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        r.error = label + " not found (" + file.string() + ")";
        return r;
    }
    std::ostringstream body;
    body << in.rdbuf();
    if (in.bad()) {
        r.error = label + " could not be read (" + file.string() + ")";
        return r;
    }
    r.text = body.str();
    return r;
}
