/*
 * Finds near neighbours of binary descriptors without comparing every pair. The first constructor
 * draws the bits that make up each table's key, computes a key for every row and sorts keys and
 * row numbers together. The second constructor takes those sorted arrays ready-made and only
 * redraws the bits, so it depends on getting the same seed and key size. A search builds the
 * query's key in each table, finds the run of equal keys by binary search and ranks those rows by
 * Hamming distance.
 */
#include "platform/ar_tracking/hash_index.h"

#include <algorithm>

namespace engine::tracking {
namespace {

constexpr int kRadixBits = 12;

// Sorts the rows' keys, keeping rows of equal keys in row order: stable counting passes of twelve
// bits each.
void sortByKey(std::vector<uint32_t>& keys, std::vector<uint32_t>& order, int keyBits) {
    // Each pass writes into these spare arrays and then swaps, so the latest order is back in keys
    // and order whatever the number of passes. A 20-bit key takes two passes, at shifts 0 and 12.
    std::vector<uint32_t> keys2(keys.size()), order2(keys.size());
    for (int shift = 0; shift < keyBits; shift += kRadixBits) {
        std::vector<uint32_t> start((size_t(1) << kRadixBits) + 1, 0);
        const uint32_t mask = (1u << kRadixBits) - 1;
        // Counting one slot higher makes the running sum below leave in start[d] the number of
        // keys with a smaller digit. Digits 2, 0, 2 give start[0] = 0 and start[2] = 1, so the
        // zero goes to place 0 and the twos to places 1 and 2.
        for (const uint32_t k : keys)
            ++start[((k >> shift) & mask) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        // Going forward through the keys keeps equal digits in their earlier order, which later
        // passes rely on to preserve the work of the lower digits.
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
    [[gnu::always_inline]] static void run(const HashIndex& index, const cv::Mat& queries,
                                           std::vector<Nearest>& out) {
        out.assign(size_t(queries.rows), Nearest());
        const size_t n = index.rows();
        if (n == 0) return;
        for (int q = 0; q < queries.rows; ++q) {
            const uint8_t* query = queries.ptr<uint8_t>(q);
            const Descriptor words = wordsOf(query);
            for (size_t t = 0; t < index.byteKeys_.size(); ++t) {
                const uint32_t key = index.keyOf(t, query);
                const uint32_t* keys = index.keys_.ptr<uint32_t>(int(t));
                const uint32_t* order = index.order_.ptr<uint32_t>(int(t));
                // Equal keys lie side by side, so the scan starts at the first one and stops at
                // the first different key. A row that shares keys in several tables is offered
                // once for each.
                for (const uint32_t* k = std::lower_bound(keys, keys + n, key); k != keys + n && *k == key;
                     ++k) {
                    const uint32_t row = order[k - keys];
                    out[size_t(q)].offer(hamming(words, wordsOf(index.rows_.ptr<uint8_t>(int(row)))),
                                         int(row));
                }
            }
        }
    }
#if VESTRO_POPCOUNT_DISPATCH
    [[gnu::target("popcnt")]] static void runWithPopcount(const HashIndex& index, const cv::Mat& queries,
                                                          std::vector<Nearest>& out) {
        run(index, queries, out);
    }
#endif
};

uint32_t HashIndex::keyOf(size_t table, const uint8_t* descriptor) const {
    uint32_t key = 0;
    // Each byte contributes different key bits, so OR joins the shares without a clash.
    for (const auto& [at, share] : byteKeys_[table])
        key |= share[descriptor[at]];
    return key;
}

void HashIndex::chooseBits(int tables, uint64_t seed) {
    CV_Assert(keyBits_ > 0 && keyBits_ <= 32 && tables > 0);
    cv::RNG rng(seed);
    byteKeys_.resize(size_t(tables));
    for (ByteKeys& byteKeys : byteKeys_) {
        std::vector<uint16_t> all(256);
        for (int b = 0; b < 256; ++b)
            all[size_t(b)] = uint16_t(b);
        // The swap partner comes from places j to 255, so a bit already chosen can't be drawn
        // again within this table. Another table may reuse it.
        for (int j = 0; j < keyBits_; ++j) // the first keyBits of a shuffle: distinct bits
            std::swap(all[size_t(j)], all[size_t(j + rng.uniform(0, 256 - j))]);
        // Key bit j is descriptor bit all[j]: bit all[j] % 8 of byte all[j] / 8.
        for (int j = 0; j < keyBits_; ++j) {
            const uint8_t at = uint8_t(all[size_t(j)] / 8);
            auto entry =
                std::find_if(byteKeys.begin(), byteKeys.end(), [&](const auto& e) { return e.first == at; });
            if (entry == byteKeys.end()) entry = byteKeys.insert(byteKeys.end(), {at, {}});
            // Tabulates all 256 byte values. If key bit 5 is descriptor bit 19, that is bit 3 of
            // byte 2, so every value with bit 3 set, such as 8, gains 32.
            for (uint32_t v = 0; v < 256; ++v)
                entry->second[v] |= ((v >> (all[size_t(j)] % 8)) & 1u) << j;
        }
    }
}

HashIndex::HashIndex(const cv::Mat& rows, int tables, int keyBits, uint64_t seed)
    : rows_(rows), keyBits_(keyBits), seed_(seed) {
    CV_Assert(rows.empty() || (rows.type() == CV_8U && rows.cols == int(sizeof(Descriptor))));
    chooseBits(tables, seed);
    const size_t n = this->rows();
    keys_.create(tables, int(n), CV_32S);
    order_.create(tables, int(n), CV_32S);
    std::vector<uint32_t> keys(n), order(n);
    for (size_t t = 0; t < size_t(tables); ++t) {
        for (size_t r = 0; r < n; ++r) {
            keys[r] = keyOf(t, rows_.ptr<uint8_t>(int(r)));
            order[r] = uint32_t(r);
        }
        sortByKey(keys, order, keyBits);
        if (n == 0) continue;
        // The matrices are CV_32S but hold unsigned keys; search reads them back as uint32_t, so
        // the order also holds for keys with the top bit set.
        std::copy(keys.begin(), keys.end(), keys_.ptr<uint32_t>(int(t)));
        std::copy(order.begin(), order.end(), order_.ptr<uint32_t>(int(t)));
    }
}

HashIndex::HashIndex(const cv::Mat& rows, int keyBits, uint64_t seed, const cv::Mat& keys,
                     const cv::Mat& order)
    : rows_(rows), keyBits_(keyBits), seed_(seed), keys_(keys), order_(order) {
    CV_Assert(rows.empty() || (rows.type() == CV_8U && rows.cols == int(sizeof(Descriptor))));
    // The number of tables isn't passed in: it is the number of rows in keys.
    CV_Assert(keys.type() == CV_32S && order.type() == CV_32S && keys.size() == order.size() &&
              size_t(keys.cols) == this->rows() && keys.rows > 0);
    chooseBits(keys.rows, seed);
}

std::vector<Nearest> HashIndex::search(const cv::Mat& queries) const {
    std::vector<Nearest> out;
    if (queries.empty()) return out;
    CV_Assert(queries.type() == CV_8U && queries.cols == int(sizeof(Descriptor)));
#if VESTRO_POPCOUNT_DISPATCH
    if (hasPopcount()) {
        HashSearch::runWithPopcount(*this, queries, out);
        return out;
    }
#endif
    HashSearch::run(*this, queries, out);
    return out;
}

} // namespace engine::tracking
