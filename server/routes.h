#pragma once
// What each part of the back end registers its handlers with. The back end wraps every handler
// so that logging, fault injection and body shaping happen in one place.

#include <httplib.h>

#include <functional>
#include <string>

namespace backend {

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

class RouteTable {
  public:
    virtual ~RouteTable() = default;
    /// Patterns are regular expressions over the whole decoded path, as cpp-httplib takes them.
    virtual void get(const std::string& pattern, Handler handler) = 0;
    virtual void post(const std::string& pattern, Handler handler) = 0;
    virtual void remove(const std::string& pattern, Handler handler) = 0;
};

} // namespace backend
