#pragma once
// Sends an answer's body slowly (download rate limit) or cut short (fault injection).

#include <httplib.h>

#include <cstdint>
#include <optional>

namespace backend {

struct BodyShape {
    std::uint64_t bytesPerSecond = 0;    ///< 0: as fast as the socket takes it
    std::optional<std::size_t> cutAfter; ///< stop after this many bytes and close, Content-Length unchanged
};

/// Turns the body already set on `res` into a streamed one with the given shape; no-op for a plain shape.
void shapeBody(httplib::Response& res, const BodyShape& shape);

} // namespace backend
