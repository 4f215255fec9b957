/*
 * Steps through an id list as a ring, ignoring the final piece.
 */
#include "catalogue/product_position.h"

namespace catalogue {

int positionOf(const std::vector<std::string>& pieces, const std::string& id) {
    int pos = 0;
    // Written as i + 1 because size - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i] == id) pos = static_cast<int>(i);
    return pos;
}

std::string neighbourFor(const std::vector<std::string>& pieces, const std::string& id,
                         const std::string& action) {
    if (action != "next" && action != "prev") return id;
    if (pieces.size() < 2) return id;
    // For a, b, c and an empty final piece, last is 2: next after c is a, prev before a is c.
    const int last = static_cast<int>(pieces.size()) - 2;
    const int pos = positionOf(pieces, id);
    const int next = pos == last ? 0 : pos + 1;
    const int prev = pos == 0 ? last : pos - 1;
    return pieces[static_cast<std::size_t>(action == "next" ? next : prev)];
}

} // namespace catalogue
