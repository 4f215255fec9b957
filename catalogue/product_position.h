#pragma once
// Where a product sits in the product-id list, and which product next and previous lead to.

#include <string>
#include <vector>

namespace catalogue {

/// Index of the last piece equal to id among the ids (every piece but the final one); 0 if none.
int positionOf(const std::vector<std::string>& pieces, const std::string& id);

/// The product to show: for "next" the one after id (the first after the last), for "prev" the one
/// before (the last before the first), for anything else id itself. An id not in the list counts as
/// position 0; an empty list leaves id unchanged.
std::string neighbourFor(const std::vector<std::string>& pieces, const std::string& id,
                         const std::string& action);

} // namespace catalogue
