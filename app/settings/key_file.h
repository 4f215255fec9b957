#pragma once
// Reading a secret from a file that only its owner may read.

#include <filesystem>
#include <string>

namespace vestro {

/// The key in the file (trailing white space and line ends dropped), or "" with error set. The
/// error names the file and the setting (settingName) but never the file's content.
std::string readKeyFile(const std::filesystem::path& file, const std::string& settingName,
                        std::string& error);

} // namespace vestro
