/*
 * Brings a request to its end and tells how far it is. finish() records the outcome once, decoding
 * a wanted picture on the way; finishDecoded() supplies a picture decoded elsewhere and goes
 * through finish() as well. Body buffers come from the shared pool and go back to it.
 */
#include "engine/web/request_state.h"
#include "engine/web/body_buffers.h"
#include "engine/web/url_for_log.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"

#include <utility>

namespace engine {

RequestState::~RequestState() {
    if (client) client->forget(this);
    recycleBodyBuffer(std::move(body));
}

void RequestState::finish(WebResult outcome, std::string reason) {
    // The first outcome stands; later calls change nothing.
    if (result != WebResult::InProgress) return;
    local.reset();
    if (outcome == WebResult::NetworkError) body.clear(); // a cut body must not pass for the answer
    if (outcome == WebResult::Success && wantTexture && !textureTried) {
        const std::string problem = decodeTexture();
        if (!problem.empty()) {
            outcome = WebResult::DataError;
            reason = "no picture: " + problem;
        }
    }
    result = outcome;
    error = std::move(reason);
    if (result != WebResult::Success)
        Log::write("web request failed: " + method + " " + urlForLog(url) + ": " + error);
}

void RequestState::finishDecoded(DecodedImage picture) {
    // Set first, so that finish() does not decode the body again.
    textureTried = true;
    if (!picture) return finish(WebResult::DataError, "no picture: " + picture.error);
    texture = std::move(picture.texture);
    texture->name = url;
    finish(WebResult::Success);
}

std::string RequestState::decodeTexture() {
    textureTried = true;
    DecodedImage decoded = decodeImage(body);
    if (!decoded) return decoded.error;
    texture = decoded.texture;
    texture->name = url;
    return {};
}

std::pair<std::uint64_t, std::int64_t> RequestState::progressBytes() const {
    // The counters of a running transfer or job take precedence over this object's own body size.
    if (transfer) return {transfer->received.load(), transfer->expectedSize.load()};
    if (job) return {job->read.load(), expectedSize};
    return {body.size(), expectedSize};
}

void reserveBody(std::vector<std::uint8_t>& body, std::size_t size) {
    if (body.capacity() >= size) return;
    // Bytes already received are copied over before the old buffer goes back to the pool.
    std::vector<std::uint8_t> room = takeBodyBuffer(size);
    room.insert(room.end(), body.begin(), body.end());
    recycleBodyBuffer(std::exchange(body, std::move(room)));
}

void readLocalBodyNow(RequestState& state) {
    std::string reason;
    // expectedSize must already hold the source's size: it is both the room and the piece size, so
    // a body of 5000 bytes is read in one call. An empty body is at its end at once and succeeds.
    reserveBody(state.body, static_cast<std::size_t>(state.expectedSize));
    while (!state.local->atEnd())
        if (!state.local->readSome(state.body, static_cast<std::size_t>(state.expectedSize), reason))
            return state.finish(WebResult::NetworkError, reason);
    state.finish(WebResult::Success);
}

} // namespace engine
