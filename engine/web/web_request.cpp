/*
 * Creates requests and lets callers look at them through handles that share one RequestState.
 * start() either reads a local URL on the spot, gives it to the current client's work thread, or
 * starts a transfer; a request that cannot start is returned already finished with its error. The
 * accessors read the shared state, which the client's poll() fills in later, and they also accept
 * an empty handle.
 */
#include "engine/web/web_request.h"

#include "engine/core/log.h"
#include "engine/web/request_state.h"
#include "engine/web/web_client.h"

namespace engine {
namespace {

// Small local files (catalogue records, settings) are read whole while the request is created, in
// microseconds, so that awaiting them costs no frame; bigger ones and pictures go to the work thread.
constexpr std::int64_t kReadAtCreation = 64 << 10;

// error() and url() return references, so the texts for an empty handle must outlive the call.
const std::string kEmpty;
const std::string kEmptyRequest = "empty request";

} // namespace

WebRequest::WebRequest() = default;
WebRequest::WebRequest(std::shared_ptr<RequestState> state) : state_(std::move(state)) {}

WebRequest WebRequest::get(std::string_view url) {
    return start("GET", url, {}, false);
}
WebRequest WebRequest::getTexture(std::string_view url) {
    return start("GET", url, {}, true);
}
WebRequest WebRequest::postForm(std::string_view url, const FormFields& fields) {
    return start("POST", url, formUrlEncode(fields), false);
}

WebRequest WebRequest::start(std::string_view method, std::string_view url, std::string postBody,
                             bool wantTexture) {
    auto state = std::make_shared<RequestState>();
    state->method = method;
    state->url = url;
    state->wantTexture = wantTexture;

    // The source is opened here, so a file that cannot be opened fails at once. With a client that
    // does not work inline, a plain file of 65536 bytes is still read now, one of 65537 goes to
    // the work thread, and a texture request goes there at any size.
    if (isLocalUrl(url)) {
        std::string reason;
        if (method != "GET") {
            state->finish(WebResult::NetworkError, "a local URL can only be read, not posted to");
        } else if (!(state->local = openLocalSource(url, reason))) {
            state->finish(WebResult::NetworkError, reason);
        } else {
            state->expectedSize = state->local->size();
            WebClient* client = WebClient::current(); // without one nobody polls: read it now
            if (client && !client->worksInline() && (wantTexture || state->expectedSize > kReadAtCreation))
                client->startLocalRead(state);
            else
                readLocalBodyNow(*state);
        }
        return WebRequest(std::move(state));
    }

    WebClient* client = WebClient::current();
    if (!client) {
        state->finish(WebResult::NetworkError, "no web client is running");
        return WebRequest(std::move(state));
    }
    client->startTransfer(state, postBody);
    return WebRequest(std::move(state));
}

bool WebRequest::isDone() const {
    return result() != WebResult::InProgress;
}
bool WebRequest::failed() const {
    const WebResult r = result();
    return r != WebResult::InProgress && r != WebResult::Success;
}
// An empty handle counts as a network error, which makes isDone() and failed() true for it.
WebResult WebRequest::result() const {
    return state_ ? state_->result : WebResult::NetworkError;
}
bool WebRequest::isNetworkError() const {
    return result() == WebResult::NetworkError;
}
bool WebRequest::isHttpError() const {
    return result() == WebResult::HttpError;
}
long WebRequest::status() const {
    return state_ ? state_->status : 0;
}
const std::string& WebRequest::error() const {
    return state_ ? state_->error : kEmptyRequest;
}
const std::string& WebRequest::url() const {
    return state_ ? state_->url : kEmpty;
}

// The span points into the shared state: it must not be used after takeBytes() on any handle or
// after the last handle is gone.
std::span<const std::uint8_t> WebRequest::bytes() const {
    if (!state_ || state_->result == WebResult::InProgress) return {};
    return state_->body;
}

std::vector<std::uint8_t> WebRequest::takeBytes() {
    if (!state_ || state_->result == WebResult::InProgress) return {};
    return std::exchange(state_->body, {});
}

std::string WebRequest::text() const {
    const auto b = bytes();
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    // state_ is set here, because an empty handle is done and returned above. 300 of 1200 bytes
    // give 0.25.
    const auto [received, expected] = state_->progressBytes();
    if (expected <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(received) / static_cast<double>(expected));
}

void WebRequest::setTimeout(double seconds) {
    if (state_) state_->timeoutSeconds = seconds > 0 ? seconds : 0;
}

void WebRequest::setMaxBytes(std::uint64_t bytes) {
    if (!state_) return;
    state_->maxBytes = bytes;
    // A running transfer has its own copy of the bound, taken at its start, so both are updated;
    // finishTransfer() checks the state's again.
    if (state_->transfer) state_->transfer->maxBytes = bytes;
}

void WebRequest::abort() {
    if (!state_ || isDone()) return;
    // Detached first, so that a result arriving later finds no owner and cannot finish the request
    // a second time.
    if (state_->client) state_->client->forget(state_.get());
    state_->finish(WebResult::NetworkError, "aborted");
}

TexturePtr WebRequest::texture() const {
    if (!state_ || state_->result == WebResult::InProgress) return nullptr;
    // textureTried guards against decoding again on later calls, including after bytes that were
    // no picture. The body of an HTTP error is not decoded.
    if (!state_->textureTried && state_->result == WebResult::Success) {
        const std::string problem = state_->decodeTexture();
        if (!problem.empty()) Log::write("web request " + state_->url + " holds no picture: " + problem);
    }
    return state_->texture;
}

} // namespace engine
