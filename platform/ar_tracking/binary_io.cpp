/*
 * Writes and reads little-endian values over byte buffers and computes their CRC-32. ByteWriter
 * appends to a growing vector; ByteReader walks a span it does not own, and its reads go through
 * the one bounds check in bytes(). A large input is checksummed in parts on several threads and
 * joined by polynomial arithmetic, which gives the same value as a single pass.
 */
#include "platform/ar_tracking/binary_io.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace engine::tracking {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;  // bit-reflected, as the CRC keeps its state
constexpr size_t kPartBytes = size_t(8) << 20; // larger inputs are checked in parts side by side

// Eight tables, one byte position each, so that the loop takes eight bytes per step.
uint32_t crc32OfPart(std::span<const uint8_t> bytes) {
    using Tables = std::array<std::array<uint32_t, 256>, 8>;
    // Built once, on the first call; C++ makes other threads wait for it, which matters because
    // parts run in parallel.
    static const Tables tables = [] {
        Tables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Table k holds the effect of a byte followed by k zero bytes. Each is the previous table
        // advanced by one byte, so k must rise.
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        // The running CRC overlaps the first four bytes only. The first byte has seven more after
        // it in this step, hence table 7, and the last has none, hence table 0.
        const uint32_t low = crc ^ loadU32(p);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][p[4]] ^ tables[2][p[5]] ^ tables[1][p[6]] ^ tables[0][p[7]];
    }
    for (; n > 0; ++p, --n)
        crc = tables[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// a * b modulo the polynomial, both bit-reflected (x^0 is the top bit).
uint32_t multiplyModP(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
        if (a & m) product ^= b;
        // Multiplies b by x: the low bit is the x^31 term, and when it shifts out the polynomial
        // is folded back in.
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// The CRC of a followed by b, from theirs: a's moves on by x^(8 * size of b).
uint32_t combine(uint32_t a, uint32_t b, size_t sizeOfB) {
    uint32_t shift = 1u << 31, power = 1u << 23; // x^0 and x^8
    // Square and multiply over the bits of the size: for 5 bytes (binary 101) the factors x^8 and
    // x^32 give x^40.
    for (; sizeOfB != 0; sizeOfB >>= 1, power = multiplyModP(power, power))
        if (sizeOfB & 1) shift = multiplyModP(shift, power);
    return multiplyModP(shift, a) ^ b;
}

} // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
    // A thousand prints are a few hundred megabytes: their parts are checked on several cores.
    const size_t parts = (bytes.size() + kPartBytes - 1) / kPartBytes;
    // 20 MiB make three parts of 8, 8 and 4 MiB; empty input makes none and its CRC is 0.
    if (parts <= 1) return crc32OfPart(bytes);
    std::vector<uint32_t> crcs(parts);
    cv::parallel_for_(cv::Range(0, int(parts)), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            crcs[size_t(i)] =
                crc32OfPart(bytes.subspan(size_t(i) * kPartBytes)
                                .first(std::min(kPartBytes, bytes.size() - size_t(i) * kPartBytes)));
    });
    uint32_t crc = crcs[0];
    // Joined left to right, each with its own length, because the last part may be shorter.
    for (size_t i = 1; i < parts; ++i)
        crc = combine(crc, crcs[i], std::min(kPartBytes, bytes.size() - i * kPartBytes));
    return crc;
}

void ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        data_.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        data_.push_back(uint8_t(v >> (8 * i)));
}

void ByteWriter::f32(float v) {
    u32(std::bit_cast<uint32_t>(v));
}

void ByteWriter::text(const std::string& s) {
    u32(uint32_t(s.size()));
    data_.insert(data_.end(), s.begin(), s.end());
}

void ByteWriter::bytes(std::span<const uint8_t> b) {
    data_.insert(data_.end(), b.begin(), b.end());
}

std::span<const uint8_t> ByteReader::bytes(size_t n) {
    // Compared with what remains instead of adding to pos_, so a huge n cannot overflow. A refused
    // read leaves pos_ where it was.
    if (n > remaining())
        throw ShortDataError("needs " + std::to_string(n) + " more bytes at offset " + std::to_string(pos_) +
                             ", only " + std::to_string(remaining()) + " left");
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

uint32_t ByteReader::u32() {
    return loadU32(bytes(4).data());
}

uint64_t ByteReader::u64() {
    auto b = bytes(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[i];
    return v;
}

float ByteReader::f32() {
    return std::bit_cast<float>(u32());
}

cv::Mat sharedView(const cv::Mat& buffer, const uint8_t* at, int rows, int cols, int type) {
    if (rows == 0 || cols == 0) return cv::Mat(rows, cols, type);
    cv::Mat view(rows, cols, type, const_cast<uint8_t*>(at));
    // A matrix over outside memory has no reference count, so the view takes the buffer's and adds
    // itself. If the buffer has none, the caller must keep the memory alive.
    if (buffer.u) {
        view.u = buffer.u;
        CV_XADD(&view.u->refcount, 1);
    }
    return view;
}

std::string ByteReader::text() {
    const uint32_t n = u32();
    // A length beyond the data throws here, before a string of that size is allocated.
    auto b = bytes(n);
    return std::string(b.begin(), b.end());
}

} // namespace engine::tracking
