#pragma once
// Internal: turns the set of pairs touching after each step into enter / stay / exit events.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

/// A pair of colliders, the lower handle first.
struct PairKey {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    auto operator<=>(const PairKey&) const = default;
};

inline PairKey makePairKey(ColliderId a, ColliderId b) {
    return a.value < b.value ? PairKey{a.value, b.value} : PairKey{b.value, a.value};
}

/// Contact data seen from the lower collider of the pair.
struct PairContact {
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};           ///< towards the lower collider
    glm::vec3 relativeVelocity{0.0f}; ///< the higher one's minus the lower one's
    int points = 0;                   ///< contact points the point and normal were summed from
};

using PairMap = std::map<PairKey, PairContact>;
using InfoLookup = std::function<ColliderInfo(ColliderId)>;

class ContactTracker {
  public:
    /// Compares this step's touching pairs with the last step's: exits first, then enters and stays,
    /// each in pair order, two events (one per side) for each pair. Keeps `touching` for the next step.
    void update(PairMap&& touching, const InfoLookup& info, std::vector<ContactEvent>& out);
    /// Ends every pair the collider is in, for a collider that was disabled or removed.
    void endPairsOf(ColliderId collider, const InfoLookup& info, std::vector<ContactEvent>& out);

  private:
    PairMap previous_;
};

} // namespace engine::physics_detail
