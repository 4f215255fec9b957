#pragma once
// Reading and writing the zip archives of content bundles, with the checks that keep an archive
// from writing outside its folder or filling the disk.

#include "engine/bundle/content_bundle.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::bundle {

/// True if an entry name stays inside the archive: relative, no "..", no backslash, no NUL.
bool isSafeEntryName(const std::string& name);

struct EntryInfo {
    std::string name;
    std::uint64_t size = 0;
};

/// Lists the entries, refusing unsafe names, links and archives over the limits. Empty error = ok.
std::vector<EntryInfo> listEntries(const std::string& archive, const BundleLimits& limits,
                                   std::string& error);

/// Unpacks every entry into folder (which must exist). Returns false with error set.
bool unpack(const std::string& archive, const std::string& folder, const BundleLimits& limits,
            std::string& error);

/// Packs every file below folder into a new archive, written atomically; progress(done, total) after
/// each file. `check` (when given) vets the packed file before it takes the archive's place, returning
/// "" or why it is no good; a refused pack leaves the archive as it was.
bool pack(const std::string& folder, const std::string& archive, std::string& error,
          const std::function<void(std::size_t, std::size_t)>& progress = {},
          const std::function<std::string(const std::string& packed)>& check = {});

} // namespace engine::bundle
