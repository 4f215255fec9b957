/*
 * Turns per-step lists of touching pairs into events by comparing them with the pairs of the step
 * before. A list is filled in any order, then has to be settled before it is searched or passed to
 * update. Each reported pair becomes two events, one per side. The remembered list stays sorted
 * between steps, since endPairsOf removes entries without reordering the rest.
 */
#include "engine/physics/contact_tracker.h"

#include <algorithm>

namespace engine::physics_detail {
namespace {

bool keyBefore(const PairList::Entry& a, const PairList::Entry& b) {
    return a.first < b.first;
}

/// Fills one side's event in place: its strings keep their storage from earlier steps.
void fill(ContactEvent& e, ContactPhase phase, const PairContact& contact, ColliderId self, ColliderId other,
          const InfoLookup& info) {
    e.phase = phase;
    e.trigger = contact.trigger;
    const ColliderFacts selfFacts = info(self);
    const ColliderFacts otherFacts = info(other);
    e.self = self;
    e.selfInfo = *selfFacts.info;
    e.selfLife = selfFacts.life;
    e.other = other;
    e.otherInfo = *otherFacts.info;
    e.otherLife = otherFacts.life;
    const bool carriesContact = phase != ContactPhase::Exit && !contact.trigger;
    e.point = carriesContact ? contact.point : glm::vec3(0.0f);
    e.normal = carriesContact ? contact.normal : glm::vec3(0.0f);
    e.relativeVelocity = carriesContact ? contact.relativeVelocity : glm::vec3(0.0f);
}

void emit(ContactPhase phase, const PairKey& key, const PairContact& contact, const InfoLookup& info,
          ContactEventQueue& out) {
    ColliderId low{key.low};
    ColliderId high{key.high};
    fill(out.next(), phase, contact, low, high, info);
    ContactEvent& second = out.next();
    fill(second, phase, contact, high, low, info);
    // Contact data is seen from the lower handle, so a normal of (0, 1, 0) reaches the higher
    // collider as (0, -1, 0).
    second.normal = -second.normal;
    second.relativeVelocity = -second.relativeVelocity;
}

} // namespace

void PairList::settle() {
    std::sort(entries_.begin(), entries_.end(), keyBefore);
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Sorting has put entries of one pair side by side: keys A, B, A become A, A, B and shrink
        // to two. Points and normals are summed, not averaged; relativeVelocity stays that of the
        // entry sorted first.
        if (out > 0 && entries_[out - 1].first == entries_[i].first) {
            PairContact& sum = entries_[out - 1].second;
            const PairContact& more = entries_[i].second;
            sum.trigger = sum.trigger || more.trigger;
            sum.point += more.point;
            sum.normal += more.normal;
            sum.points += more.points;
        } else {
            entries_[out++] = entries_[i];
        }
    }
    entries_.resize(out);
}

const PairContact* PairList::find(const PairKey& key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{key, {}}, keyBefore);
    return it != entries_.end() && it->first == key ? &it->second : nullptr;
}

void ContactTracker::update(PairList& touching, const InfoLookup& info, ContactEventQueue& out) {
    // A pair that turned from a collision into a trigger overlap (or back) ends and starts again.
    for (const auto& [key, contact] : previous_) {
        const PairContact* now = touching.find(key);
        // The exit is built from the old contact, so its trigger flag matches the enter that began
        // the pair.
        if (!now || now->trigger != contact.trigger) emit(ContactPhase::Exit, key, contact, info, out);
    }
    for (const auto& [key, contact] : touching) {
        const PairContact* before = previous_.find(key);
        bool continues = before && before->trigger == contact.trigger;
        emit(continues ? ContactPhase::Stay : ContactPhase::Enter, key, contact, info, out);
    }
    // The swap has to wait until both loops are done, as they compare against the old pairs.
    previous_.swap(touching);
    touching.clear();
}

void ContactTracker::endPairsOf(ColliderId collider, const InfoLookup& info, ContactEventQueue& out) {
    // The predicate runs once per entry, so emitting inside it tells each exit once. With the pair
    // gone, the next update sends no second exit, and reports an enter if the two still touch.
    previous_.eraseIf([&](const PairList::Entry& entry) {
        if (entry.first.low != collider.value && entry.first.high != collider.value) return false;
        emit(ContactPhase::Exit, entry.first, entry.second, info, out);
        return true;
    });
}

} // namespace engine::physics_detail
