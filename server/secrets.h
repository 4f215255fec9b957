#pragma once
// Secrets come from the environment or from a file only its owner can read; never from the
// repository or the settings file itself.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace backend {

/// A secret that is configured but can't be used; the message names the variable or file.
class SecretError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The value of environment variable `envName` when set and not empty; otherwise the content of `file`
/// (trailing white space dropped) when a file is named; otherwise nothing. Throws SecretError for a
/// file that is missing, empty, or readable or writable by group or others.
std::optional<std::string> readSecret(const char* envName, const std::filesystem::path& file);

} // namespace backend
