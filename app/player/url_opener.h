#pragma once
// Hands an address to the desktop's browser through xdg-open, started directly (no shell), so nothing
// in the address is ever read as a command. The Application has already refused anything but http
// and https before it gets here.

#include <string>

namespace vestro {

/// Starts `opener url` (the opener is looked up on PATH) and returns at once; false if it could not
/// start. The child is reaped by a detached thread, so no zombie is left behind.
bool openInBrowser(const std::string& url, const std::string& opener = "xdg-open");

} // namespace vestro
