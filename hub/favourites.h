#pragma once
// The favourites file: "loved" + brand + ".txt" in the cache folder. It starts as the sentinel "ft"
// and each favourite product is appended as "f" + id + "t$#$". The f…t brackets keep id 12 from
// matching id 112, and the sentinel is never removed, so an emptied list reads "ft" again.

#include <string>
#include <string_view>

namespace hub {

/// What a new favourites file holds.
inline constexpr std::string_view kFavouritesSentinel = "ft";

/// "loved" + brand + ".txt".
std::string favouritesFileName(std::string_view brand);

/// True when the file text marks the product as a favourite (it contains "f" + id + "t").
bool isFavourite(std::string_view fileText, std::string_view productId);

/// Number of favourites: "$#$"-pieces minus one; an empty text holds none.
int favouriteCount(std::string_view fileText);

struct FavouriteToggle {
    std::string text; ///< the file's new content
    bool favourite;   ///< whether the product is a favourite afterwards
};

/// Removes every "f" + id + "t$#$" when the product is a favourite, else appends one.
FavouriteToggle toggleFavourite(std::string_view fileText, std::string_view productId);

} // namespace hub
