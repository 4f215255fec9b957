/*
 * Formats seconds as a clock label; hours are dropped, so 3600 s reads 00:00 again.
 */
#include "games/round_time/round_time.h"

#include <cmath>
#include <cstdio>

namespace games {

std::string minutesSeconds(float seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", (whole / 60) % 60, whole % 60);
    return buf;
}

} // namespace games
