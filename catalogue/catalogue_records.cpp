/*
 * Cuts the server's text into records, turns them into typed values and checks names meant for
 * paths. A list goes through splitItems and each record then through its parse function, which
 * splits it again by field; a detail body is a single record with a picture list nested in one
 * field. Failure comes back as an empty optional, and no state is kept between calls.
 */
#include "catalogue/catalogue_records.h"

#include <charconv>

namespace catalogue {

// The separator must not be empty, since the search would then match without moving on. An empty
// text still gives one empty piece.
std::vector<std::string> splitPieces(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::vector<std::string> splitItems(std::string_view text, std::string_view terminator) {
    auto pieces = splitPieces(text, terminator);
    // There is always a piece to remove, because splitPieces returns at least one. "a$^$b" gives
    // just "a".
    pieces.pop_back();
    return pieces;
}

namespace {
bool tooFew(const std::vector<std::string>& fields, std::size_t needed, const char* what,
            ParseProblem& problem) {
    // Only a shortage is refused; extra fields at the end are ignored.
    if (fields.size() >= needed) return false;
    problem.reason = std::string(what) + " record has " + std::to_string(fields.size()) + " fields, needs " +
                     std::to_string(needed);
    return true;
}
} // namespace

std::optional<CategoryRecord> parseCategory(std::string_view record, ParseProblem& problem) {
    auto f = splitPieces(record, kFieldSep);
    if (tooFew(f, 2, "category", problem)) return std::nullopt;
    return CategoryRecord{f[0], f[1]};
}

std::optional<ProductRecord> parseProduct(std::string_view record, ParseProblem& problem) {
    auto f = splitPieces(record, kFieldSep);
    if (tooFew(f, 5, "product", problem)) return std::nullopt;
    return ProductRecord{f[0], f[1], f[2], f[3], f[4]};
}

std::optional<DetailRecord> parseDetail(std::string_view body, ParseProblem& problem) {
    auto f = splitPieces(body, kFieldSep);
    if (tooFew(f, 8, "product detail", problem)) return std::nullopt;
    // Fields 0, 4 and 5 count towards the eight but are not kept.
    return DetailRecord{f[1], f[2], f[3], splitItems(f[6], kPictureEnd), f[7]};
}

std::optional<int> parseCount(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars would accept a leading minus, so the digits are checked first.
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits beyond the range of int set ec, so "99999999999" gives nullopt.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int pagesFor(int count) {
    // Adding 9 rounds up: 20 gives 29 / 10 = 2 pages, 21 gives 30 / 10 = 3.
    return count <= 0 ? 0 : (count + 9) / 10;
}

namespace {
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement is not scanned again.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
} // namespace

std::string cachedImageName(std::string_view listedName) {
    std::string name(listedName);
    replaceAll(name, "jpg", "pent");
    replaceAll(name, "png", "pent");
    return name;
}

bool isSafeRelativePath(std::string_view path) {
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        // A leading, trailing or doubled slash makes an empty part, which isSafeFileName refuses.
        if (!isSafeFileName(path.substr(from, slash == std::string_view::npos ? slash : slash - from)))
            return false;
        if (slash == std::string_view::npos) return true;
        from = slash + 1;
    }
}

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Read as unsigned, bytes of 0x80 and above in UTF-8 names do not turn negative and fail the
    // control character test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace catalogue
