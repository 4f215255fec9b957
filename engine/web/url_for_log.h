#pragma once
// URLs as they may appear in the log: the values of query parameters that carry secrets
// (keys, signatures, credentials, tokens) are shown as "(hidden)".

#include <string>
#include <string_view>

namespace engine {

std::string urlForLog(const std::string& url);

/// True for a parameter name that carries a secret ("apiKey", "X-Amz-Security-Token", ...), in any case.
bool isSecretName(std::string_view name);

/// Any text (an answer body, a message) with the value of every "NAME=value" whose NAME is secret
/// shown as "(hidden)"; a value ends at '&', a quote, a blank, a backslash or the end of the text.
std::string hideSecretValues(std::string_view text);

} // namespace engine
