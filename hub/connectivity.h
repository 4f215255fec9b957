#pragma once
// The connectivity check's reading of one probe: the probe page reached directly carries the marker
// text in its first 80 characters; anything else in the way (a login page of a hotel network) is
// not the internet either, but it is a network, so the missing-connection notices stay hidden.

#include <string_view>

namespace hub {

enum class ProbeVerdict {
    NoConnection, ///< no usable answer: offline, notices shown
    Reached,      ///< the marker is there: online, notices hidden
    Intercepted,  ///< some other page answered: offline, notices hidden
};

/// Judges a probe result (see engine::probeText: "" for no answer or a bad status). An empty marker
/// accepts any answer.
ProbeVerdict judgeProbe(std::string_view result, std::string_view marker);

} // namespace hub
