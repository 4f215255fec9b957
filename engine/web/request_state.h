#pragma once
// The state one request's handles share with the client that drives it. Internal to engine/web.

#include "engine/web/local_source.h"
#include "engine/web/web_request.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class WebClient;

struct RequestState {
    ~RequestState();

    /// Ends the request; logs the reason of a failure and decodes the picture of a texture request.
    void finish(WebResult outcome, std::string reason = {});
    /// Decodes the body into `texture`; returns the reason when it is no picture.
    std::string decodeTexture();

    std::string method = "GET";
    std::string url;
    WebResult result = WebResult::InProgress;
    long status = 0;
    std::string error;
    std::vector<std::uint8_t> body;
    std::int64_t expectedSize = -1; ///< announced size, -1 until known
    double timeoutSeconds = 0;
    std::uint64_t maxBytes = 0; ///< bodies above this are refused; 0 = no bound
    std::string refusal;        ///< why the body was refused while it came (over maxBytes)
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    bool wantTexture = false;
    bool textureTried = false;
    TexturePtr texture;

    WebClient* client = nullptr; ///< set while the client drives it
    void* easy = nullptr;        ///< curl easy handle of an http(s) transfer
    char curlError[256] = {};    ///< curl's own wording of a failure (CURL_ERROR_SIZE)
    std::unique_ptr<LocalSource> local;
};

/// Reserves room for a body of the given size (big bodies get huge pages where the system offers them).
void reserveBody(std::vector<std::uint8_t>& body, std::size_t size);

/// Reads up to maxBytes more of a local body; finishes the request at its end or on an error.
void continueLocalRead(RequestState& state, std::size_t maxBytes);

} // namespace engine
