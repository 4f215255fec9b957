#pragma once
// Faults a test can put on a path: an error status, a replaced body, added latency, a body cut
// short, a dropped connection. Rules come from the settings file or the loopback admin endpoint.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

class FaultError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FaultRule {
    std::string path;                ///< exact request path, or a prefix when it ends in "*"
    int status = 0;                  ///< answer with this status instead of the real answer (0: no)
    std::optional<std::string> body; ///< answer with this body instead (status 200 unless given)
    int latencyMs = 0;               ///< wait this long before answering
    /// Send only this many body bytes, then close (Content-Length stays full).
    std::optional<std::size_t> cutAfter;
    bool drop = false; ///< close the connection without any answer
    int times = 0;     ///< apply this many times, then forget the rule (0: always)

    bool matches(std::string_view requestPath) const;
    /// A short text for the request log, e.g. "status=503 latency=200ms".
    std::string describe() const;
};

/// Reads a rule from a JSON object; `where` names its origin in errors. Unknown keys are errors.
FaultRule faultFromJson(const nlohmann::json& json, const std::string& where);

nlohmann::json faultToJson(const FaultRule& rule);

/// The rules in force; safe to use from the server's worker threads.
class FaultTable {
  public:
    void add(FaultRule rule);
    void clear();
    std::vector<FaultRule> rules() const;

    /// The first rule matching the path, counted as used once.
    std::optional<FaultRule> take(std::string_view path);

  private:
    mutable std::mutex mutex_;
    std::vector<FaultRule> rules_;
};

} // namespace backend
