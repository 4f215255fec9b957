#pragma once
// The names one print goes by: the image target's name in the scene ("Siren_Wagon_Frenzy_Unlocked"),
// its content name (what the signed-URL service and the bundle know it as), the name shown to the
// user, and the name of its bundle in the cache folder.

#include <string>
#include <string_view>

namespace content {

/// The target's name without "_Unlocked" (every occurrence).
std::string contentName(std::string_view targetName);

/// The name the progress row shows: "_Unlocked", "_Quil" and "_Davex" removed, "_" turned into spaces.
std::string displayName(std::string_view targetName);

/// The cache file of a content at a generation stamp: lower case of name + "$" + stamp.
std::string cacheFileName(std::string_view name, std::string_view stamp);

/// The content name of a cache file name: the part before the first "$".
std::string contentOfCacheFile(std::string_view fileName);

/// Why a content name may not name a cache file ("" when it may): an empty name, path separators,
/// "..", or control characters would put the file somewhere else than the cache folder.
std::string unsafeContentName(std::string_view name);

/// ASCII lower case; the service and the cache know names that way.
std::string lowerCase(std::string_view text);

/// Every occurrence of `what` in text replaced by `with`.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with);

} // namespace content
