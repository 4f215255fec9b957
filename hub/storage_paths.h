#pragma once
// Where the hub keeps its cache and finds the packaged resources, by platform. On phones the writable
// cache lives in the persistent data folder and the shipped "Resources" folder is read through a URL
// into the package; on desktop players both lie inside the streaming assets folder.

#include "engine/core/application.h"

#include <string>
#include <string_view>

namespace hub {

struct StoragePaths {
    std::string thumbTexPath;  ///< writable cache folder, ends in "/"
    std::string offlinePath;   ///< thumbTexPath as a URL a web request can read
    std::string offlinePathSA; ///< URL of the packaged read-only "Resources" folder
    std::string cachePath;     ///< stamp folder under the cache, ends in "/"
};

/// The four folders for a platform, from the persistent data folder and the application data folder.
StoragePaths storagePaths(engine::Platform platform, std::string_view persistent, std::string_view appData);

/// Percent-encodes what may not stand in a URI (spaces, '%', '"', '<', '>', '\\', '^', '`', '{', '|',
/// '}', control and non-ASCII bytes); letters, digits and -._~:/?#[]@!$&'()*+,;= stay as they are.
std::string escapeUri(std::string_view text);

/// A file of a folder given as a URL (offlinePath, offlinePathSA): the relative name is percent-encoded
/// all but letters, digits, "-._~" and '/', so '%', '#', '?' and blanks in it stay part of the name.
/// A folder given as a plain path (no scheme) is joined as it is.
std::string fileInFolderUrl(std::string_view folderUrl, std::string_view name);

/// A URL for a folder or file that may be a plain path: texts with a scheme ("file:", "jar:", "http:")
/// are returned as they are, plain paths get "file://" in front.
std::string fileUrl(std::string_view pathOrUrl);

} // namespace hub
