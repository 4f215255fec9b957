#pragma once
// Where the desktop player finds its packaged data and keeps what it writes. Built, it runs on the
// copy in the build tree; installed (PREFIX/bin/vestro), the data lies read-only in
// PREFIX/share/vestro/data and the player runs on a copy of it in the persistent data folder,
// because on desktop platforms the app writes its caches next to its packaged files.

#include <optional>
#include <string>

namespace vestro {

/// PREFIX/share/vestro/data for the running PREFIX/bin/vestro, if that folder holds the scenes.
std::optional<std::string> installedDataFolder();

/// Creates the persistent data folder if needed and checks that files can be written in it.
/// False, with the reason in `error`, when it can't be used.
bool preparePersistentFolder(const std::string& folder, std::string& error);

/// A copy of `packaged` in `persistent`/app-data, made (or made again) when the copy is missing or
/// was taken from another packaged folder or version. Its path, or "" with `error` set.
std::string stagedDataFolder(const std::string& packaged, const std::string& persistent, std::string& error);

} // namespace vestro
