/*
 * Turns the service's answer into an address and a stamp, stopping at the first part that does not
 * fit and leaving the reason in why. A result is returned only when both are there.
 */
#include "content/signed_url_answer.h"

#include "content/generation_stamp.h"
#include "engine/web/url_for_log.h"
#include "platform/json_reader.h"

namespace content {

std::optional<SignedUrlAnswer> readSignedUrlAnswer(std::string_view body, std::string& why) {
    auto parsed = engine::parseJson(body);
    if (!parsed) {
        why = "the answer is not JSON: " + parsed.error;
        return std::nullopt;
    }
    engine::JsonValue first = parsed.value["data"][0];
    if (!first["url"].isString()) {
        why = "the answer has no data[0].url";
        return std::nullopt;
    }
    SignedUrlAnswer answer;
    answer.url = first["url"].asString();
    answer.lastModified = first["metadata"]["LastModified"].asString();
    auto stamp = generationStamp(answer.lastModified);
    // A date alone such as "2021-03-15" has no "T" and ends here, so no caller gets an address
    // without a stamp for its cache file name.
    if (!stamp) {
        why = "data[0].metadata.LastModified '" + answer.lastModified + "' is no time with one \"T\"";
        return std::nullopt;
    }
    answer.stamp = *stamp;
    return answer;
}

std::string hideSignatures(std::string_view text) {
    return engine::hideSecretValues(text);
}

} // namespace content
