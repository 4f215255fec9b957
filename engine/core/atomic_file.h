#pragma once
// Atomic file replacement, the one way every file of the app is written.
//
// The new content goes to a hidden temporary beside the target (".NAME.PID.N.tmp": same folder, so
// the rename never crosses file systems), is synced to the disk, renamed over the target, and the
// folder is synced so the rename itself survives a power cut. A reader, a crash or a power cut sees
// the old file or the new one, whole, never half of one. A failed write removes its temporary; a
// writer killed half-way leaves one, which removeStaleTemporaries clears at the next start.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace engine {

/// Replaces (or creates) the file at path with these bytes. A replaced file keeps its permissions.
/// Returns "" on success, else the reason (naming the path). The folder must exist.
std::string writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

/// The same for content that another library writes by file name: `fill` gets the temporary's path
/// (not yet existing) and writes the whole file there, returning "" or the reason it could not.
std::string writeFileAtomically(const std::string& path,
                                const std::function<std::string(const std::string& temporary)>& fill);

/// True for a name writeFileAtomically gives its temporaries.
bool isAtomicTemporaryName(const std::string& fileName);

/// Deletes the temporaries in folder and below that writers which are no longer running left
/// behind; returns how many went. Those of running processes (this one included) stay.
int removeStaleTemporaries(const std::string& folder);

} // namespace engine
