/*
 * Reads and edits the favourites list purely as text; loading and saving are left to the caller.
 * The test, the count and the toggle all rest on the same bracketed entry and separator.
 */
#include "hub/favourites.h"

namespace hub {

namespace {
constexpr std::string_view kSeparator = "$#$";

std::string bracketed(std::string_view id) {
    return "f" + std::string(id) + "t";
}
} // namespace

std::string favouritesFileName(std::string_view brand) {
    return "loved" + std::string(brand) + ".txt";
}

bool isFavourite(std::string_view fileText, std::string_view productId) {
    return fileText.find(bracketed(productId)) != std::string_view::npos;
}

int favouriteCount(std::string_view fileText) {
    if (fileText.empty()) return 0;
    // "ftf12t$#$f7t$#$" has two separators, so three pieces and a result of 2; the sentinel "ft"
    // alone gives 0.
    int pieces = 1;
    for (auto at = fileText.find(kSeparator); at != std::string_view::npos;
         at = fileText.find(kSeparator, at + kSeparator.size()))
        ++pieces;
    return pieces - 1;
}

// After an erase the search resumes at the same position, because the following text has moved up
// into the gap.
FavouriteToggle toggleFavourite(std::string_view fileText, std::string_view productId) {
    const std::string entry = bracketed(productId) + std::string(kSeparator);
    std::string text(fileText);
    if (!isFavourite(fileText, productId)) return {text + entry, true};
    // Every copy goes, so a file that somehow holds one twice still ends up without it.
    for (auto at = text.find(entry); at != std::string::npos; at = text.find(entry, at))
        text.erase(at, entry.size());
    return {text, false};
}

} // namespace hub
