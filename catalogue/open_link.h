#pragma once
// OpenLink: a button's way to open a web page in the system browser.

#include "platform/engine.h"

#include <string>

class OpenLink : public engine::Component {
  public:
    /// Opens an http or https link; anything else is refused and logged.
    void OpenMyLink(std::string link);
};
