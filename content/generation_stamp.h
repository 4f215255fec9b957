#pragma once
// The generation stamp: the compact text form of a content file's last-modification time, part of
// its cache file name so that a changed file on the server gets a new name. It is only ever compared
// and put into file names, never read back as a time.

#include <optional>
#include <string>
#include <string_view>

namespace content {

/// "2021-03-15T08:12:45.000Z" → "20210315081245000z": the date without "-", then the time without ":"
/// and ".", lower-cased. nullopt when the text does not hold exactly one "T", or when what would come
/// out could not stand in a file name of the cache folder ('/', '\\', "..", control characters).
std::optional<std::string> generationStamp(std::string_view lastModified);

} // namespace content
