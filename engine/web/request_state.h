#pragma once
// The state one request's handles share with the client that drives it. Internal to engine/web.

#include "engine/web/local_source.h"
#include "engine/web/network_thread.h"
#include "engine/web/work_thread.h"
#include "engine/web/web_request.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebClient;

struct RequestState {
    ~RequestState();

    /// Ends the request; logs the reason of a failure and decodes the picture of a texture request
    /// (when no work thread decoded it already).
    void finish(WebResult outcome, std::string reason = {});
    /// Ends a texture request with the picture a work thread decoded from its body.
    void finishDecoded(DecodedImage picture);
    /// Decodes the body into `texture`; returns the reason when it is no picture.
    std::string decodeTexture();
    /// Bytes received so far and the announced size (-1 while unknown), while it runs.
    std::pair<std::uint64_t, std::int64_t> progressBytes() const;

    std::string method = "GET";
    std::string url;
    WebResult result = WebResult::InProgress;
    long status = 0;
    std::string error;
    std::vector<std::uint8_t> body;
    std::int64_t expectedSize = -1; ///< a local body's size
    double timeoutSeconds = 0;
    std::uint64_t maxBytes = 0; ///< bodies above this are refused; 0 = no bound
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    bool wantTexture = false;
    bool textureTried = false;
    TexturePtr texture;

    WebClient* client = nullptr;        ///< set while the client drives it
    std::shared_ptr<Transfer> transfer; ///< an http(s) request's, while it runs
    std::shared_ptr<WorkJob> job;       ///< its read or decode on the client's work thread, while it runs
    std::unique_ptr<LocalSource> local; ///< a local body read on the main thread
};

/// Gives the body room for the given size, in a recycled buffer where one fits (see body_buffers.h).
void reserveBody(std::vector<std::uint8_t>& body, std::size_t size);

/// Reads the rest of a local body on the calling thread and finishes the request.
void readLocalBodyNow(RequestState& state);

} // namespace engine
