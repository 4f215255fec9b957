#include "engine/web/request_state.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"

namespace engine {

RequestState::~RequestState() {
    if (client) client->forget(this);
}

void RequestState::finish(WebResult outcome, std::string reason) {
    if (result != WebResult::InProgress) return;
    local.reset();
    if (outcome == WebResult::NetworkError) body.clear(); // a cut body must not pass for the answer
    if (outcome == WebResult::Success && wantTexture) {
        const std::string problem = decodeTexture();
        if (!problem.empty()) {
            outcome = WebResult::DataError;
            reason = "no picture: " + problem;
        }
    }
    result = outcome;
    error = std::move(reason);
    if (result != WebResult::Success) Log::write("web request failed: " + method + " " + url + ": " + error);
}

std::string RequestState::decodeTexture() {
    textureTried = true;
    DecodedImage decoded = decodeImage(body);
    if (!decoded) return decoded.error;
    texture = decoded.texture;
    texture->name = url;
    return {};
}

void continueLocalRead(RequestState& state, std::size_t maxBytes) {
    std::string reason;
    if (!state.local->readSome(state.body, maxBytes, reason))
        state.finish(WebResult::NetworkError, reason);
    else if (state.local->atEnd())
        state.finish(WebResult::Success);
}

} // namespace engine
