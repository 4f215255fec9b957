#include "engine/physics/contact_tracker.h"

#include <utility>

namespace engine::physics_detail {
namespace {

void emit(ContactPhase phase, const PairKey& key, const PairContact& contact, const InfoLookup& info,
          std::vector<ContactEvent>& out) {
    ColliderId low{key.low};
    ColliderId high{key.high};
    ColliderInfo lowInfo = info(low);
    ColliderInfo highInfo = info(high);

    ContactEvent first;
    first.phase = phase;
    first.trigger = contact.trigger;
    first.self = low;
    first.selfInfo = lowInfo;
    first.other = high;
    first.otherInfo = highInfo;
    if (phase != ContactPhase::Exit && !contact.trigger) {
        first.point = contact.point;
        first.normal = contact.normal;
        first.relativeVelocity = contact.relativeVelocity;
    }

    ContactEvent second = first;
    second.self = high;
    second.selfInfo = std::move(highInfo);
    second.other = low;
    second.otherInfo = std::move(lowInfo);
    second.normal = -first.normal;
    second.relativeVelocity = -first.relativeVelocity;

    out.push_back(std::move(first));
    out.push_back(std::move(second));
}

} // namespace

void ContactTracker::update(PairMap&& touching, const InfoLookup& info, std::vector<ContactEvent>& out) {
    // A pair that turned from a collision into a trigger overlap (or back) ends and starts again.
    for (const auto& [key, contact] : previous_) {
        auto now = touching.find(key);
        if (now == touching.end() || now->second.trigger != contact.trigger) {
            emit(ContactPhase::Exit, key, contact, info, out);
        }
    }
    for (const auto& [key, contact] : touching) {
        auto before = previous_.find(key);
        bool continues = before != previous_.end() && before->second.trigger == contact.trigger;
        emit(continues ? ContactPhase::Stay : ContactPhase::Enter, key, contact, info, out);
    }
    previous_ = std::move(touching);
}

void ContactTracker::endPairsOf(ColliderId collider, const InfoLookup& info, std::vector<ContactEvent>& out) {
    for (auto it = previous_.begin(); it != previous_.end();) {
        if (it->first.low == collider.value || it->first.high == collider.value) {
            emit(ContactPhase::Exit, it->first, it->second, info, out);
            it = previous_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::physics_detail
