/*
 * Registers one GET route whose handler keeps its own copies of the key and country, so it does
 * not depend on this function's parameters.
 */
#include "server/location_service.h"

#include "server/digest.h"
#include "server/request_util.h"

namespace backend {

void registerLocationService(RouteTable& routes, std::optional<std::string> apiKey, std::string country) {
    routes.get(R"(/pentrelip/validip\.php)",
               [apiKey, country](const httplib::Request& req, httplib::Response& res) {
                   const char* text = "text/plain; charset=utf-8";
                   // Must precede the comparison, which dereferences apiKey; an unset key never
                   // reaches it.
                   if (!apiKey) return answer(res, 503, "location service has no key configured\n", text);
                   if (!equalSecrets(param(req, "apikey"), *apiKey))
                       return answer(res, 403, "invalid api key\n", text);
                   answer(res, 200, country, text);
               });
}

} // namespace backend
