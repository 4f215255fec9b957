#pragma once
// A service the back end depends on (the catalogue's database, the object store) can't answer now.
// Handlers let it through; the request is answered 503 with Retry-After.

#include <stdexcept>

namespace backend {

class Unavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace backend
