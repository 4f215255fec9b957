#pragma once
// Chooses the script of digits from the letters around them (the rule is in platform/rtl_text.h).

#include <string>
#include <string_view>

namespace engine::rtl {

/// True when the text holds a letter that Persian uses and Arabic does not.
bool isPersian(std::u32string_view text);

/// Rewrites every decimal digit of one line in the script its neighbouring letters call for.
void rewriteDigits(std::u32string& line, bool persian);

} // namespace engine::rtl
