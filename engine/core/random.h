#pragma once
// Seedable random source. Tests seed it so every run draws the same numbers.

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }

    /// An integer in [min, max): max is exclusive; min when max <= min.
    int range(int min, int max) {
        if (max <= min) return min;
        auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<int>(min + static_cast<std::int64_t>(next() % span));
    }
    /// A float in [min, max]: both ends included.
    float range(float min, float max) { return min + (max - min) * value(); }
    /// A float in [0, 1], both ends included.
    float value() { return static_cast<float>(next() & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

  private:
    std::uint64_t next() { return gen_(); }
    std::mt19937_64 gen_;
};

} // namespace engine
