#pragma once
// LocalizedOptions: on a drop-down whose first entries are the app's own ("All Categories",
// "Favorites") rather than names from the server. Each time it is enabled, and when a language is
// applied, those entries take the stored language's texts for their keys; the entries after them
// are left as they are. A missing text keeps its entry (and logs why).

#include "platform/engine.h"

#include <string>
#include <vector>

class LocalizedOptions : public engine::Component {
  public:
    std::vector<std::string> keys; ///< scene: the text keys of the first entries, in order

    /// Puts the stored language's texts on the first entries and on the caption if one is chosen.
    void apply();

    void onEnable() override { apply(); }
};
