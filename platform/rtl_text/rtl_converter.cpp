/*
 * Turns logical text into drawing order with FriBidi, line by line. convert() decodes the text,
 * splits it and collects the lines; convertLine() rewrites digits, finds embedding levels, joins
 * and shapes Arabic letters and finally reorders. The steps share per-line scratch arrays with one
 * entry per code point, and each needs the results of those before it.
 */
#include "platform/rtl_text.h"

#include "engine/core/utf8.h"
#include "platform/rtl_text/digit_script.h"

#include <fribidi.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace engine {

// These checks back the reinterpret_casts and the scratch vectors handed to FriBidi as its own
// array types.
static_assert(std::is_same_v<FriBidiChar, std::uint32_t> && sizeof(char32_t) == sizeof(FriBidiChar));
static_assert(std::is_same_v<FriBidiCharType, std::uint32_t>);
static_assert(std::is_same_v<FriBidiBracketType, std::uint32_t>);
static_assert(std::is_same_v<FriBidiLevel, signed char>);
static_assert(std::is_same_v<FriBidiArabicProp, std::uint8_t>);

namespace {

// FriBidi keeps one code point per input code point; a lam-alef ligature takes one slot and leaves this
// zero-width filler in the other.
constexpr char32_t ligatureFiller = 0xFEFF;
// Not a code point, so it cannot clash with anything the text holds.
constexpr char32_t dropped = 0xFFFFFFFF;

} // namespace

std::string RtlConverter::convert(std::string_view text, const RtlOptions& options) {
    const std::u32string input = utf8::decode(text);
    // Decided on the whole text, so a line without a Persian letter gets the same digits as its
    // neighbours.
    const bool persian = rtl::isPersian(input);
    std::u32string output;
    output.reserve(input.size());
    size_t start = 0;
    // The test includes the end so that the empty line after a final "\n" is visited; the break
    // below ends the loop.
    while (start <= input.size()) {
        size_t end = input.find(U'\n', start);
        if (end == std::u32string::npos) end = input.size();
        size_t contentEnd = end;
        if (contentEnd > start && input[contentEnd - 1] == U'\r') --contentEnd;
        convertLine(std::u32string_view(input).substr(start, contentEnd - start), options, persian, output);
        // Appends the "\r" that was set aside, or nothing, so it is never reordered with the line.
        output.append(input, contentEnd, end - contentEnd);
        if (end == input.size()) break;
        output.push_back(U'\n');
        start = end + 1;
    }
    std::string result;
    result.reserve(text.size());
    utf8::append(output, result);
    return result;
}

bool RtlConverter::startsRightToLeft(std::string_view text) {
    // Overwrites the scratch that convertLine() uses; nothing in it has to last between calls.
    line_ = utf8::decode(text);
    types_.resize(line_.size());
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(line_.data()),
                           static_cast<FriBidiStrIndex>(line_.size()), types_.data());
    return fribidi_get_par_direction(types_.data(), static_cast<FriBidiStrIndex>(types_.size())) ==
           FRIBIDI_PAR_RTL;
}

void RtlConverter::convertLine(std::u32string_view line, const RtlOptions& options, bool persian,
                               std::u32string& out) {
    if (line.empty()) return;
    line_.assign(line);
    // Has to precede the bidi types, because they depend on the digit: ASCII 1 is a European
    // number, U+0661 an Arabic one.
    if (options.digits == DigitStyle::FollowScript) rtl::rewriteDigits(line_, persian);

    const auto length = static_cast<FriBidiStrIndex>(line_.size());
    types_.resize(line_.size());
    brackets_.resize(line_.size());
    levels_.resize(line_.size());
    joining_.resize(line_.size());
    auto* chars = reinterpret_cast<FriBidiChar*>(line_.data());

    fribidi_get_bidi_types(chars, length, types_.data());
    fribidi_get_bracket_types(chars, length, types_.data(), brackets_.data());
    // The option fixes the paragraph direction, so the line's first letter has no say in it.
    FriBidiParType direction = options.ltrContext ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
    if (fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), length, &direction,
                                            levels_.data()) == 0) {
        // Only an allocation failure in FriBidi gets here; the logical text beats losing the line.
        out.append(line);
        return;
    }
    fribidi_get_joining_types(chars, length, joining_.data());
    // Replaces the joining types in joining_ with the form each letter takes, which
    // fribidi_shape() then reads.
    fribidi_join_arabic(types_.data(), length, levels_.data(), joining_.data());

    // Shaping overwrites line_ in place, so this copy is what the filler check compares with.
    const std::u32string logical = line_;
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, levels_.data(), length,
                  joining_.data(), chars);
    // Mark the filler slots FriBidi made, so that a U+FEFF the text itself holds survives.
    for (size_t i = 0; i < line_.size(); ++i)
        if (line_[i] == ligatureFiller && logical[i] != ligatureFiller) line_[i] = dropped;

    // Runs after the fillers are marked, since reordering moves characters and line_[i] would no
    // longer match logical[i].
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types_.data(), length, 0, direction, levels_.data(),
                             chars, nullptr) == 0) {
        // line still views the caller's text, so this fallback has neither shaping nor rewritten
        // digits.
        out.append(line);
        return;
    }
    // Lam and alef joined in a ligature leave one glyph and one dropped slot, so the output is one
    // code point shorter.
    std::copy_if(line_.begin(), line_.end(), std::back_inserter(out),
                 [](char32_t c) { return c != dropped; });
}

} // namespace engine
