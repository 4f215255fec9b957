/*
 * Wraps OpenSSL's one-shot digest, HMAC and random calls so that callers pass string views and get
 * strings back. Hashes come out as raw bytes, which toHex makes printable. A failing OpenSSL call
 * throws std::runtime_error, so a half-filled buffer is never returned.
 */
#include "server/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace backend {
namespace {

std::string digest(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md, nullptr) != 1)
        throw std::runtime_error("OpenSSL digest failed");
    // The length is passed because a digest may contain zero bytes, which would end a C string
    // early.
    return std::string(reinterpret_cast<const char*>(out), length);
}

} // namespace

std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable is unsigned so that byte 0xe9 indexes digits 14 and 9, giving "e9"; as a
    // negative char it would index before the table.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0x0f]);
    }
    return out;
}

std::string sha256(std::string_view data) {
    return digest(EVP_sha256(), data);
}

std::string md5Hex(std::string_view data) {
    return toHex(digest(EVP_md5(), data));
}

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length))
        throw std::runtime_error("OpenSSL HMAC failed");
    return std::string(reinterpret_cast<const char*>(out), length);
}

bool equalSecrets(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp takes one length for both sides, so unequal sizes must be settled first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("OpenSSL random generator failed");
    return toHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), count));
}

} // namespace backend
