#include "engine/web/request_state.h"
#include "engine/web/url_for_log.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"

#include <sys/mman.h>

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
    if (result != WebResult::Success)
        Log::write("web request failed: " + method + " " + urlForLog(url) + ": " + error);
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
    if (transfer) return {transfer->received.load(), transfer->expectedSize.load()};
    return {body.size(), expectedSize};
}

void reserveBody(std::vector<std::uint8_t>& body, std::size_t size) {
    body.reserve(size);
#ifdef MADV_HUGEPAGE
    // Filling fresh memory faults once per 4 KiB page; for a 50 MiB download that cost a third of
    // the loopback throughput. With 2 MiB pages the faults all but vanish. Only a hint.
    constexpr std::size_t kWorthIt = 8 << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (body.capacity() < kWorthIt) return;
    const auto start = reinterpret_cast<std::uintptr_t>(body.data());
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + body.capacity()) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void continueLocalRead(RequestState& state, std::size_t maxBytes) {
    std::string reason;
    if (!state.local->readSome(state.body, maxBytes, reason))
        state.finish(WebResult::NetworkError, reason);
    else if (state.local->atEnd())
        state.finish(WebResult::Success);
}

} // namespace engine
