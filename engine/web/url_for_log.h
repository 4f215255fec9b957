#pragma once
// URLs as they may appear in the log: the values of query parameters that carry secrets
// (keys, signatures, credentials, tokens) are shown as "(hidden)".

#include <string>

namespace engine {

std::string urlForLog(const std::string& url);

} // namespace engine
