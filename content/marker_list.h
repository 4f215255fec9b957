#pragma once
// The target-name list "markerlist.txt": records separated by "`", each "old,new" (text after a
// second comma is ignored). It points a print at other content without rebuilding the scene.

#include <string>
#include <string_view>
#include <vector>

namespace content {

struct MarkerRename {
    std::string from;
    std::string to;
};

/// The records in file order, up to (not including) the first record without a comma: such a record
/// (an empty one after a final "`", say) ends the list.
std::vector<MarkerRename> parseMarkerList(std::string_view text);

} // namespace content
