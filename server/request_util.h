#pragma once
// Small helpers the handlers share.

#include <httplib.h>

#include <string>
#include <string_view>

namespace backend {

/// The query or form value, or "" when absent.
std::string param(const httplib::Request& req, const char* name);

/// The base address the client reached us under: publicUrl when set, else "http://" + Host + "/".
std::string baseUrlFor(const httplib::Request& req, const std::string& publicUrl);

/// True for connections from 127.0.0.0/8 or ::1.
bool isLoopback(const httplib::Request& req);

/// Path and query for the log, with the values of secret parameters (keys, signatures) hidden.
std::string redactedTarget(const httplib::Request& req);

/// Sets status and body in one go.
void answer(httplib::Response& res, int status, std::string body, const char* contentType);

/// Content type for a served file, from its extension.
const char* contentTypeFor(std::string_view name);

} // namespace backend
