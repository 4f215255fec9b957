// The signed-URL service's JSON answer, and the signature hiding applied before it is logged.

#include "content/signed_url_answer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string why;
    content::readSignedUrlAnswer(body, why);
    content::hideSignatures(body);
    return 0;
}
