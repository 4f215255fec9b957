#pragma once
// Reading the signed-URL service's answer: the app keeps the first element's address and the stamp
// of its LastModified; everything else of the answer is only logged.

#include <optional>
#include <string>
#include <string_view>

namespace content {

struct SignedUrlAnswer {
    std::string url;          ///< data[0].url
    std::string lastModified; ///< data[0].metadata.LastModified
    std::string stamp;        ///< its generation stamp
};

/// The address and stamp of an answer body; nullopt with `why` set when the body is not JSON, has no
/// data[0].url, or its LastModified gives no stamp.
std::optional<SignedUrlAnswer> readSignedUrlAnswer(std::string_view body, std::string& why);

/// The text with the value of every secret parameter (X-Amz-Signature, X-Amz-Credential,
/// X-Amz-Security-Token, keys ..., in any case) replaced by "(hidden)", so an answer can be logged
/// without handing out a working address.
std::string hideSignatures(std::string_view text);

} // namespace content
