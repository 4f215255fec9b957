/*
 * Walks the text once, cutting records at backticks and names at commas: "a,b,x`c,d`" gives a to b
 * and c to d, then the empty tail has no comma and ends the loop.
 */
#include "content/marker_list.h"

namespace content {

std::vector<MarkerRename> parseMarkerList(std::string_view text) {
    std::vector<MarkerRename> out;
    std::size_t from = 0;
    while (true) {
        std::size_t end = text.find('`', from);
        std::string_view record = text.substr(from, end == std::string_view::npos ? end : end - from);
        std::size_t comma = record.find(',');
        if (comma == std::string_view::npos) break;
        std::string_view rest = record.substr(comma + 1);
        out.push_back({std::string(record.substr(0, comma)), std::string(rest.substr(0, rest.find(',')))});
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    return out;
}

} // namespace content
