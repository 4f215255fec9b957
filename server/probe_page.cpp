#include "server/probe_page.h"

#include "server/request_util.h"

#include <regex>

namespace backend {

std::string_view probePagePrefix() {
    return "<!doctype html><html itemscope itemtype=\"";
}

std::string probePage(std::string_view marker) {
    return std::string(probePagePrefix()) + std::string(marker) +
           "\" lang=\"en\"><head><meta charset=\"utf-8\"><title>Vestro</title></head>"
           "<body><p>The Vestro back end is reachable.</p></body></html>\n";
}

void registerProbePage(RouteTable& routes, const std::string& path, const std::string& marker) {
    std::string page = probePage(marker);
    // The path is a setting, not a pattern: quote every character a regular expression treats specially.
    std::string pattern = std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    routes.get(pattern, [page](const httplib::Request&, httplib::Response& res) {
        answer(res, 200, page, "text/html; charset=utf-8");
    });
}

} // namespace backend
