#pragma once
// Little-endian byte writer and bounds-checked reader for the dataset file, and its CRC-32.

#include <opencv2/core.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::tracking {

/// CRC-32 (IEEE, the one zip and PNG use) of the bytes.
uint32_t crc32(std::span<const uint8_t> bytes);

/// Little-endian values at a place already bounds-checked (bulk decoding of fixed-size records).
inline uint32_t loadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline float loadF32(const uint8_t* p) {
    return std::bit_cast<float>(loadU32(p));
}

class ByteWriter {
  public:
    void u32(uint32_t v);
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v);
    void f32(float v);
    void text(const std::string& s); ///< length-prefixed
    void bytes(std::span<const uint8_t> b);

    const std::vector<uint8_t>& data() const { return data_; }

  private:
    std::vector<uint8_t> data_;
};

/// Thrown when a read runs past the end: the data is shorter than its own counts say.
struct ShortDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    uint32_t u32();
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64();
    float f32();
    std::string text();
    std::span<const uint8_t> bytes(size_t n);

    size_t remaining() const { return data_.size() - pos_; }
    size_t position() const { return pos_; }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

/// A `rows` x `cols` matrix of `type` over bytes inside `buffer`, sharing its reference count: a
/// dataset's records keep their arrays where the file was read, and the buffer lives as long as
/// any of them.
cv::Mat sharedView(const cv::Mat& buffer, const uint8_t* at, int rows, int cols, int type = CV_8U);

} // namespace engine::tracking
