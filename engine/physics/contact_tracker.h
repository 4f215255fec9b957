#pragma once
// Internal: turns the set of pairs touching after each step into enter / stay / exit events.
// Everything here keeps its storage from step to step, so steady contacts allocate nothing.

#include <cstdint>
#include <functional>
#include <utility>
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

/// The touching pairs of one step: filled in any order, then `settle()` sorts them by key and sums
/// the entries of a pair into one. Clearing keeps the capacity.
class PairList {
  public:
    using Entry = std::pair<PairKey, PairContact>;
    void clear() { entries_.clear(); }
    void add(const PairKey& key, const PairContact& contact) { entries_.emplace_back(key, contact); }
    void settle();
    /// The pair's contact, or nullptr (after settle()).
    const PairContact* find(const PairKey& key) const;
    std::vector<Entry>::iterator begin() { return entries_.begin(); }
    std::vector<Entry>::iterator end() { return entries_.end(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    void swap(PairList& other) noexcept { entries_.swap(other.entries_); }
    /// Removes the pairs `drop` says yes to, keeping the order of the rest.
    template <class Drop> void eraseIf(Drop drop) { std::erase_if(entries_, drop); }

  private:
    std::vector<Entry> entries_;
};

/// What events carry of a collider: its owner details, by reference, and its time in the world.
struct ColliderFacts {
    const ColliderInfo* info = nullptr;
    std::uint32_t life = 0;
};

/// The facts of a collider (empty owner details for unknown handles).
using InfoLookup = std::function<ColliderFacts(ColliderId)>;

class ContactTracker {
  public:
    /// Compares this step's settled touching pairs with the last step's: exits first, then enters
    /// and stays, each in pair order, two events (one per side) for each pair. Keeps this step's
    /// pairs for the next step and hands the last step's storage back in `touching`, cleared.
    void update(PairList& touching, const InfoLookup& info, ContactEventQueue& out);
    /// Ends every pair the collider is in, for a collider that was disabled or removed.
    void endPairsOf(ColliderId collider, const InfoLookup& info, ContactEventQueue& out);

  private:
    PairList previous_;
};

} // namespace engine::physics_detail
