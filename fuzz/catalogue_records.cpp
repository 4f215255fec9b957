// The catalogue server's plain-text records: lists, categories, products, detail bodies and counts.

#include "catalogue/catalogue_records.h"

#include <cstddef>
#include <cstdint>

// Gives the same bytes to each record parser in turn; the one ParseProblem is shared by these
// calls and is not reset between items.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    catalogue::ParseProblem problem;
    for (const auto& item : catalogue::splitItems(body, catalogue::kRecordEnd)) {
        catalogue::parseCategory(item, problem);
        // Runs whatever parseCategory answered, so an item is tried as both kinds of record.
        if (auto product = catalogue::parseProduct(item, problem)) {
            catalogue::isSafeFileName(product->imageName);
            catalogue::cachedImageName(product->imageName);
        }
    }
    // Detail and count parsing take the whole body, so they run even when it splits into no items.
    if (auto detail = catalogue::parseDetail(body, problem))
        for (const auto& picture : detail->pictures)
            catalogue::isSafeFileName(picture);
    if (auto count = catalogue::parseCount(body)) catalogue::pagesFor(*count);
    return 0;
}
