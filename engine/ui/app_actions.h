#pragma once
// What the app asks of the engine as a whole, in one place. All act on the current runtime.

#include <cstddef>
#include <string>

namespace engine {

/// Drops cached textures, sprites and styles that nothing uses any more; returns how many went.
std::size_t releaseUnusedAssets();
/// Opens an http or https address in the system browser; anything else is refused and logged.
bool openUrl(const std::string& url);
/// Ends the application after this frame.
void quitApplication();

} // namespace engine
