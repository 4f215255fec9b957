#pragma once
// An answer's body streamed from a file, sent slowly (download rate limit) or cut short (fault injection).

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace backend {

struct BodyShape {
    std::uint64_t bytesPerSecond = 0;    ///< 0: as fast as the socket takes it
    std::optional<std::size_t> cutAfter; ///< stop after this many bytes and close, Content-Length unchanged
};

/// Turns the body already set on `res` (whole or streamed) into a streamed one with the given shape;
/// no-op for a plain shape.
void shapeBody(httplib::Response& res, const BodyShape& shape);

/// Answers 200 with the file's content, read piece by piece while it is sent, so that a big bundle
/// is neither copied whole nor held in memory per download. False when the file cannot be opened.
bool streamFile(httplib::Response& res, const std::filesystem::path& file, const char* contentType);

/// The size of the body set on `res`, whole or streamed.
std::size_t bodySize(const httplib::Response& res);

} // namespace backend
