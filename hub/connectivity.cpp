/*
 * Turns a probe's text into a verdict with two tests.
 */
#include "hub/connectivity.h"

namespace hub {

ProbeVerdict judgeProbe(std::string_view result, std::string_view marker) {
    // Must come first: an empty marker is found even in an empty text.
    if (result.empty()) return ProbeVerdict::NoConnection;
    return result.find(marker) != std::string_view::npos ? ProbeVerdict::Reached : ProbeVerdict::Intercepted;
}

} // namespace hub
