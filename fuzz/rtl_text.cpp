// Right-to-left conversion of arbitrary bytes (valid UTF-8 or not), with every option.

#include "platform/rtl_text.h"
#include "engine/core/utf8.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the options, the rest is the text.
    engine::RtlOptions options;
    options.digits = data[0] & 1 ? engine::DigitStyle::Keep : engine::DigitStyle::FollowScript;
    options.ltrContext = (data[0] & 2) != 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    static engine::RtlConverter converter;
    std::string shaped = converter.convert(text, options);
    // What comes out is drawn as text: it must itself be valid UTF-8 that decodes and encodes back.
    std::u32string codePoints = engine::utf8::decode(shaped);
    std::string again;
    engine::utf8::append(codePoints, again);
    if (again != shaped) __builtin_trap();
    return 0;
}
