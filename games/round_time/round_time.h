#pragma once
// The time left of a round as the games' labels show it: two-digit minutes and seconds.

#include <string>

namespace games {

/// "01:40" for 100 s, "00:29" for 29.98 s (whole seconds, cut down); negative or not finite counts as 0.
std::string minutesSeconds(float seconds);

} // namespace games
