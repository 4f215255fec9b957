#pragma once
// The catalogue server's plain-text records. Texts are split on exact three-character separators,
// left to right, keeping empty pieces; a list of terminated items holds pieces - 1 items, so an item
// without its terminator at the end is dropped.
//
// What the server sends travels into cache paths and onto buttons, so parsing is strict where it
// matters: a record with too few fields is skipped (and logged by the caller), a count must be a
// decimal number, and ids and picture names must be plain file names before they touch the disk.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

inline constexpr std::string_view kRecordEnd = "$^$";
inline constexpr std::string_view kFieldSep = "$#$";
inline constexpr std::string_view kPictureEnd = "$*$";

/// Every piece between separators, empty ones included ("a$#$$#$" gives "a", "", "").
std::vector<std::string> splitPieces(std::string_view text, std::string_view separator);

/// The terminated items of a list: all pieces but the last.
std::vector<std::string> splitItems(std::string_view text, std::string_view terminator);

struct CategoryRecord {
    std::string id;   ///< sent back verbatim as the category= query value
    std::string name; ///< the drop-down entry
};

struct ProductRecord {
    std::string id;        ///< names the tile's button
    std::string title;     ///< tile label 1
    std::string subtitle;  ///< tile label 2
    std::string imageName; ///< listed picture name (field 3)
    std::string imageUrl;  ///< absolute address of the tile picture (field 4)
};

struct DetailRecord {
    std::string title;
    std::string description;
    std::string link;
    std::vector<std::string> pictures; ///< field 6, one name per "$*$"
    std::string pictureBase;           ///< field 7: picture k is at pictureBase + pictures[k]
};

/// Why a record could not be used, for the caller's log line; empty when it parsed.
struct ParseProblem {
    std::string reason;
};

/// A category record (at least 2 fields), or nullopt with the reason.
std::optional<CategoryRecord> parseCategory(std::string_view record, ParseProblem& problem);
/// A product record (at least 5 fields), or nullopt with the reason.
std::optional<ProductRecord> parseProduct(std::string_view record, ParseProblem& problem);
/// A whole detail body (at least 8 fields), or nullopt with the reason.
std::optional<DetailRecord> parseDetail(std::string_view body, ParseProblem& problem);

/// A product count: decimal digits only (no sign, no blanks), within int; else nullopt.
std::optional<int> parseCount(std::string_view text);

/// Pages of ten for a count, rounded up.
int pagesFor(int count);

/// The cache name of a picture: every "jpg" becomes "pent", then every "png" becomes "pent".
std::string cachedImageName(std::string_view listedName);

/// True for a name that stays inside the folder it is joined to: not empty, not "." or "..", and
/// without '/', '\\', ':' or control characters.
bool isSafeFileName(std::string_view name);

/// True for a relative path of '/'-separated parts that are each isSafeFileName.
bool isSafeRelativePath(std::string_view path);

} // namespace catalogue
