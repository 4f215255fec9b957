/*
 * Turns JSON into checked fault rules and back, and hands rules out by request path. Checking
 * happens in faultFromJson; FaultTable::add stores what it is given. The table keeps its rules in
 * insertion order behind one mutex, so an earlier rule hides a later one on the same path until it
 * is used up.
 */
#include "server/faults.h"

#include <nlohmann/json.hpp>

namespace backend {

bool FaultRule::matches(std::string_view requestPath) const {
    if (!path.empty() && path.back() == '*')
        return requestPath.substr(0, path.size() - 1) == std::string_view(path).substr(0, path.size() - 1);
    return requestPath == path;
}

std::string FaultRule::describe() const {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : " ") + part; };
    if (drop) add("drop");
    if (status) add("status=" + std::to_string(status));
    if (body) add("body=" + std::to_string(body->size()) + "B");
    if (latencyMs) add("latency=" + std::to_string(latencyMs) + "ms");
    if (cutAfter) add("cut-after=" + std::to_string(*cutAfter));
    return out;
}

FaultRule faultFromJson(const nlohmann::json& json, const std::string& where) {
    if (!json.is_object()) throw FaultError(where + ": a fault must be an object");
    FaultRule rule;
    auto integer = [&](const std::string& key, const nlohmann::json& value, long long low, long long high) {
        // The type test comes first because get on a text would throw the library's own exception
        // instead of FaultError. An unsigned value too big for long long converts to a negative
        // one and fails the lower bound, which is never below 0 here.
        if (!value.is_number_integer() || value.get<long long>() < low || value.get<long long>() > high)
            throw FaultError(where + ": \"" + key + "\" must be a whole number from " + std::to_string(low) +
                             " to " + std::to_string(high));
        return value.get<long long>();
    };
    for (const auto& [key, value] : json.items()) {
        if (key == "path") {
            if (!value.is_string() || value.get<std::string>().empty() ||
                value.get<std::string>().front() != '/')
                throw FaultError(where + ": \"path\" must be a text starting with \"/\"");
            rule.path = value.get<std::string>();
        } else if (key == "status") {
            rule.status = static_cast<int>(integer(key, value, 100, 599));
        } else if (key == "body") {
            if (!value.is_string()) throw FaultError(where + ": \"body\" must be a text");
            rule.body = value.get<std::string>();
        } else if (key == "latency_ms") {
            rule.latencyMs = static_cast<int>(integer(key, value, 0, 600000));
        } else if (key == "cut_after") {
            rule.cutAfter = static_cast<std::size_t>(integer(key, value, 0, 1LL << 40));
        } else if (key == "drop") {
            if (!value.is_boolean()) throw FaultError(where + ": \"drop\" must be true or false");
            rule.drop = value.get<bool>();
        } else if (key == "times") {
            rule.times = static_cast<int>(integer(key, value, 0, 1000000));
        } else {
            throw FaultError(where + ": unknown key \"" + key + "\"");
        }
    }
    if (rule.path.empty()) throw FaultError(where + ": \"path\" is missing");
    // Presence counts for the optionals, so an empty body or a cut_after of 0 is a fault, while
    // latency_ms 0 or drop false alone is not.
    if (!rule.status && !rule.body && !rule.latencyMs && !rule.cutAfter && !rule.drop)
        throw FaultError(where +
                         ": the fault does nothing (give status, body, latency_ms, cut_after or drop)");
    return rule;
}

// Writes "times" even when it is 0 and the effects only when set, so a rule accepted by
// faultFromJson can be read back by it.
nlohmann::json faultToJson(const FaultRule& rule) {
    nlohmann::json json{{"path", rule.path}, {"times", rule.times}};
    if (rule.status) json["status"] = rule.status;
    if (rule.body) json["body"] = *rule.body;
    if (rule.latencyMs) json["latency_ms"] = rule.latencyMs;
    if (rule.cutAfter) json["cut_after"] = *rule.cutAfter;
    if (rule.drop) json["drop"] = true;
    return json;
}

void FaultTable::add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void FaultTable::clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

// Returns a copy, so the caller can walk the rules without holding the lock.
std::vector<FaultRule> FaultTable::rules() const {
    std::lock_guard lock(mutex_);
    return rules_;
}

// Matching and counting share one lock, so a rule with times 2 is handed out exactly twice even
// when threads race for it.
std::optional<FaultRule> FaultTable::take(std::string_view path) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (!it->matches(path)) continue;
        FaultRule used = *it;
        // The copy above must come first, since erase destroys the rule; it still holds the count
        // from before this use. With times 1 the decrement reaches 0 and the rule goes, while
        // times 0 skips the decrement and stays.
        if (it->times > 0 && --it->times == 0) rules_.erase(it);
        return used;
    }
    return std::nullopt;
}

} // namespace backend
