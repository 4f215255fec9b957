#include "platform/ar_tracking/hash_index.h"

#include <algorithm>

namespace engine::tracking {
namespace {

constexpr uint64_t kSeed = 7;
constexpr int kRadixBits = 12;

// Sorts the rows' keys, keeping rows of equal keys in row order: stable counting passes of twelve
// bits each.
void sortByKey(std::vector<uint32_t>& keys, std::vector<uint32_t>& order, int keyBits) {
    std::vector<uint32_t> keys2(keys.size()), order2(keys.size());
    for (int shift = 0; shift < keyBits; shift += kRadixBits) {
        std::vector<uint32_t> start((size_t(1) << kRadixBits) + 1, 0);
        const uint32_t mask = (1u << kRadixBits) - 1;
        for (const uint32_t k : keys)
            ++start[((k >> shift) & mask) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (size_t i = 0; i < keys.size(); ++i) {
            const uint32_t at = start[(keys[i] >> shift) & mask]++;
            keys2[at] = keys[i];
            order2[at] = order[i];
        }
        keys.swap(keys2);
        order.swap(order2);
    }
}

} // namespace

// Compiled twice on x86 (see hamming.h): with and without the population-count instruction.
struct HashSearch {
    [[gnu::always_inline]] static void run(const HashIndex& index, const std::vector<Descriptor>& queries,
                                           std::vector<Nearest>& out) {
        out.assign(queries.size(), Nearest());
        for (size_t q = 0; q < queries.size(); ++q)
            for (const HashIndex::Table& t : index.tables_) {
                const uint32_t key = t.keyOf(queries[q]);
                const auto first = std::lower_bound(t.keys.begin(), t.keys.end(), key);
                for (auto k = first; k != t.keys.end() && *k == key; ++k) {
                    const uint32_t row = t.order[size_t(k - t.keys.begin())];
                    out[q].offer(hamming(queries[q], index.rows_[row]), int(row));
                }
            }
    }
#if VESTRO_POPCOUNT_DISPATCH
    [[gnu::target("popcnt")]] static void runWithPopcount(const HashIndex& index,
                                                          const std::vector<Descriptor>& queries,
                                                          std::vector<Nearest>& out) {
        run(index, queries, out);
    }
#endif
};

uint32_t HashIndex::Table::keyOf(const Descriptor& d) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(d.data()); // the descriptor's own byte order
    uint32_t key = 0;
    for (const auto& [at, share] : byteKeys)
        key |= share[bytes[at]];
    return key;
}

HashIndex::HashIndex(const cv::Mat& rows, int tables, int keyBits) : rows_(wordsOf(rows)) {
    CV_Assert(keyBits > 0 && keyBits <= 32 && tables > 0);
    cv::RNG rng(kSeed);
    tables_.resize(size_t(tables));
    for (Table& t : tables_) {
        std::vector<uint16_t> all(256);
        for (int b = 0; b < 256; ++b)
            all[size_t(b)] = uint16_t(b);
        for (int j = 0; j < keyBits; ++j) // the first keyBits of a shuffle: distinct bits
            std::swap(all[size_t(j)], all[size_t(j + rng.uniform(0, 256 - j))]);
        // Key bit j is descriptor bit all[j]: bit all[j] % 8 of byte all[j] / 8.
        for (int j = 0; j < keyBits; ++j) {
            const uint8_t at = uint8_t(all[size_t(j)] / 8);
            auto entry = std::find_if(t.byteKeys.begin(), t.byteKeys.end(),
                                      [&](const auto& e) { return e.first == at; });
            if (entry == t.byteKeys.end()) entry = t.byteKeys.insert(t.byteKeys.end(), {at, {}});
            for (uint32_t v = 0; v < 256; ++v)
                entry->second[v] |= ((v >> (all[size_t(j)] % 8)) & 1u) << j;
        }
        t.keys.resize(rows_.size());
        t.order.resize(rows_.size());
        for (size_t r = 0; r < rows_.size(); ++r) {
            t.keys[r] = t.keyOf(rows_[r]);
            t.order[r] = uint32_t(r);
        }
        sortByKey(t.keys, t.order, keyBits);
    }
}

std::vector<Nearest> HashIndex::search(const cv::Mat& queries) const {
    std::vector<Nearest> out;
    const std::vector<Descriptor> q = wordsOf(queries);
#if VESTRO_POPCOUNT_DISPATCH
    if (hasPopcount()) {
        HashSearch::runWithPopcount(*this, q, out);
        return out;
    }
#endif
    HashSearch::run(*this, q, out);
    return out;
}

} // namespace engine::tracking
