#pragma once
// Hashes the back end needs, computed by OpenSSL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

/// Lower-case hexadecimal form of raw bytes.
std::string toHex(std::string_view bytes);

/// SHA-256 of the data, as raw 32 bytes.
std::string sha256(std::string_view data);

/// HMAC-SHA256 of the data under the key, as raw 32 bytes.
std::string hmacSha256(std::string_view key, std::string_view data);

/// MD5 of the data, lower-case hexadecimal (storage services use it as the ETag).
std::string md5Hex(std::string_view data);

/// Compares two secrets in time that does not depend on where they differ.
bool equalSecrets(std::string_view a, std::string_view b);

/// Random bytes from OpenSSL's generator, as lower-case hexadecimal (2 × count characters).
std::string randomHex(std::size_t count);

} // namespace backend
