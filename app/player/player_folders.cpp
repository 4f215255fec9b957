/*
 * Finds the packaged data beside the running executable, tests that the persistent folder can be
 * written, and keeps a copy of the data there. The copy carries a stamp of its source and version,
 * which decides at the next start whether it is reused or rebuilt.
 */
#include "app/player/player_folders.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace vestro {

namespace fs = std::filesystem;

std::optional<std::string> installedDataFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // /usr/local/bin/vestro goes up twice to /usr/local, giving /usr/local/share/vestro/data.
    const fs::path data = exe.parent_path().parent_path() / "share" / "vestro" / "data";
    if (!fs::is_directory(data / "scenes", ec)) return std::nullopt;
    return data.string();
}

bool preparePersistentFolder(const std::string& folder, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        error = "cannot create the folder '" + folder + "': " + (ec ? ec.message() : "not a folder");
        return false;
    }
    // The process id keeps two players starting together off each other's probe file.
    const fs::path probe = fs::path(folder) / (".vestro-write-check-" + std::to_string(::getpid()));
    {
        std::ofstream out(probe);
        out << "ok";
        if (!out) {
            error = "cannot write in the folder '" + folder + "'";
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

namespace {
// What the copy was taken from: the packaged folder and this build's version.
std::string stampOf(const std::string& packaged) {
    // The canonical path makes one folder reached through different links give the same stamp.
    return fs::weakly_canonical(packaged).string() + "\n" + VESTRO_VERSION + "\n";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

std::string stagedDataFolder(const std::string& packaged, const std::string& persistent, std::string& error) {
    const fs::path copy = fs::path(persistent) / "app-data";
    const fs::path stampFile = copy / ".packaged-from";
    const std::string stamp = stampOf(packaged);
    if (fs::exists(stampFile) && readAll(stampFile) == stamp) return copy.string();

    std::error_code ec;
    // A stale copy goes as a whole, including files the app wrote into it.
    fs::remove_all(copy, ec);
    fs::create_directories(copy, ec);
    if (!ec) fs::copy(packaged, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error =
            "cannot copy the app's data from '" + packaged + "' to '" + copy.string() + "': " + ec.message();
        return "";
    }
    // Written last, so a copy that was cut short has no stamp and is made again.
    std::ofstream(stampFile) << stamp;
    return copy.string();
}

} // namespace vestro
