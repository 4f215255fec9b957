/*
 * Serialises a search index as a short header, padding and four raw 32-bit arrays, and reads it
 * back as matrices that view the file's buffer. Both directions go through the fields in the same
 * fixed order, so a change to one needs the same change in the other. The reader bounds the
 * header's counts before sizing an array from them, then checks the array contents before handing
 * the tables out.
 */
#include "platform/ar_tracking/search_tables.h"

#include <bit>
#include <cstdint>
#include <string>

namespace engine::tracking {
namespace {

static_assert(std::endian::native == std::endian::little, "the arrays are used where they lie");

constexpr uint32_t kMaxTables = 64;

void writeArray(ByteWriter& w, const cv::Mat& values) {
    CV_Assert(values.type() == CV_32S && (values.empty() || values.isContinuous()));
    w.bytes({values.data, values.total() * 4});
}

// `rows` x `cols` 32-bit values at the reader's place, left where they lie.
cv::Mat readArray(ByteReader& r, const cv::Mat& buffer, int rows, int cols) {
    const auto bytes = r.bytes(size_t(rows) * size_t(cols) * 4);
    // Padding aligns offsets within the payload only; the address also depends on where the buffer
    // starts, so the pointer itself is tested.
    if (reinterpret_cast<uintptr_t>(bytes.data()) % 4 != 0)
        throw ShortDataError("search tables out of alignment");
    return sharedView(buffer, bytes.data(), rows, cols, CV_32S);
}

void checkRows(const SearchTables& t, const std::vector<TargetRecord>& targets) {
    for (size_t i = 0; i < t.rows(); ++i) {
        const int target = t.rowTarget.at<int32_t>(int(i)), keypoint = t.rowKeypoint.at<int32_t>(int(i));
        // The sign tests come before the casts, since a negative value would turn into a huge
        // size_t, and the target is proven in range before it indexes `targets`.
        if (target < 0 || size_t(target) >= targets.size() || keypoint < 0 ||
            keypoint >= targets[size_t(target)].descriptors.rows)
            throw ShortDataError("search row " + std::to_string(i) + " names no feature");
    }
    for (int table = 0; table < t.tables(); ++table) {
        const uint32_t* keys = t.keys.ptr<uint32_t>(table);
        const uint32_t* order = t.order.ptr<uint32_t>(table);
        // Equal neighbouring keys pass, as rows may share a key. Order entries are read unsigned,
        // so a stored negative fails the upper bound too.
        for (size_t i = 0; i < t.rows(); ++i)
            if (order[i] >= t.rows() || (i > 0 && keys[i] < keys[i - 1]))
                throw ShortDataError("search table " + std::to_string(table) + " is out of order");
    }
}

} // namespace

void writeSearchTables(ByteWriter& w, const SearchTables& t) {
    w.u32(t.scheme);
    w.u64(t.rowLimit);
    w.u64(t.seed);
    w.u32(uint32_t(t.keyBits));
    w.u32(uint32_t(t.tables()));
    w.u32(uint32_t(t.rows()));
    const uint8_t zero[4] = {};
    // The outer % 4 turns a padding of 4 into 0. At 37 bytes, 3 zeros are added; at 40, none.
    w.bytes({zero, (4 - w.data().size() % 4) % 4});
    writeArray(w, t.rowTarget);
    writeArray(w, t.rowKeypoint);
    writeArray(w, t.keys);
    writeArray(w, t.order);
}

SearchTables readSearchTables(ByteReader& r, const cv::Mat& buffer,
                              const std::vector<TargetRecord>& targets) {
    SearchTables t;
    t.scheme = r.u32();
    t.rowLimit = r.u64();
    t.seed = r.u64();
    t.keyBits = int(r.u32());
    const uint32_t tables = r.u32();
    const uint32_t rows = r.u32();
    if (t.keyBits < 1 || t.keyBits > 32 || tables < 1 || tables > kMaxTables)
        throw ShortDataError(std::to_string(tables) + " search tables of " + std::to_string(t.keyBits) +
                             " bits");
    r.bytes((4 - r.position() % 4) % 4);
    // A row takes 8 bytes in the two columns and 8 in each table, so 88 bytes with 10 tables.
    // Dividing the bytes left avoids a product that could overflow, and the INT32_MAX limit keeps
    // the casts to int below valid.
    if (rows > r.remaining() / (8 + 8 * size_t(tables)) || rows > uint32_t(INT32_MAX))
        throw ShortDataError("search row count " + std::to_string(rows) + " exceeds the data left");
    t.rowTarget = readArray(r, buffer, int(rows), 1);
    t.rowKeypoint = readArray(r, buffer, int(rows), 1);
    t.keys = readArray(r, buffer, int(tables), int(rows));
    t.order = readArray(r, buffer, int(tables), int(rows));
    checkRows(t, targets);
    return t;
}

} // namespace engine::tracking
