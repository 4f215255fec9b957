#pragma once
// Closes a request's connection from inside its handler, before any byte of an answer is sent.

#include <httplib.h>

namespace backend {

/// Shuts down the socket the request came in on, the one from `peer` (its address as the socket
/// sees it, not a forwarded one); the client sees the connection closed with no answer.
/// Returns false when the socket wasn't found.
bool dropConnection(const httplib::Request& req, const std::string& peer);

} // namespace backend
