#include "engine/web/web_client.h"

#include "engine/web/request_state.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

WebClient* currentClient = nullptr;

// Big local files are read on in steps so that one frame never waits for a whole file.
constexpr std::size_t kLocalReadPerPoll = 4 << 20;
// An announced length is only a hint for the first allocation; a lying header must not reserve gigabytes.
constexpr curl_off_t kMaxReserve = 256 << 20;

CURLM* multiOf(void* multi) {
    return static_cast<CURLM*>(multi);
}

bool overBound(const RequestState& state, std::uint64_t bytes) {
    return state.maxBytes > 0 && bytes > state.maxBytes;
}

std::size_t onBody(char* data, std::size_t, std::size_t size, void* user) {
    auto& state = *static_cast<RequestState*>(user);
    if (state.expectedSize < 0) {
        curl_off_t length = -1;
        curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) state.expectedSize = length;
        if (length >= 0 && !overBound(state, static_cast<std::uint64_t>(length)))
            reserveBody(state.body, static_cast<std::size_t>(std::min(length, kMaxReserve)));
    }
    if (overBound(state, static_cast<std::uint64_t>(std::max<std::int64_t>(state.expectedSize, 0))) ||
        overBound(state, state.body.size() + size)) {
        state.refusal = "the answer is larger than " + std::to_string(state.maxBytes) + " bytes";
        return 0; // curl ends the transfer
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data); // same element type: a plain memmove
    state.body.insert(state.body.end(), bytes, bytes + size);
    return size;
}

// Refuses what curl would only reject later, and schemes other than http(s), with curl's own wording.
std::string urlProblem(const std::string& url) {
    CURLU* parsed = curl_url();
    std::string problem;
    char* scheme = nullptr;
    const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0);
    if (code != CURLUE_OK) {
        problem = std::string("malformed URL: ") + curl_url_strerror(code);
    } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
               std::string_view(scheme) != "http" && std::string_view(scheme) != "https") {
        problem = std::string("unsupported URL scheme \"") + scheme + "\"";
    }
    curl_free(scheme);
    curl_url_cleanup(parsed);
    return problem;
}

// Query values are appended to addresses verbatim, so a space or a non-ASCII letter can reach us;
// they are escaped the way a browser would before the address goes on the wire.
std::string escapedForWire(const std::string& url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c == ' ' || c >= 0x80) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

template <typename T> void eraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

} // namespace

WebClient::WebClient() {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Like a browser: a burst of requests to one host queues on a few reused connections instead
    // of flooding a small server's accept queue (dropped connects cost a second each to retry).
    curl_multi_setopt(multiOf(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
}

WebClient::~WebClient() {
    for (RequestState* state : std::vector<RequestState*>(transfers_)) {
        forget(state);
        state->finish(WebResult::NetworkError, "web client shut down");
    }
    for (RequestState* state : std::vector<RequestState*>(localReads_)) {
        forget(state);
        state->finish(WebResult::NetworkError, "web client shut down");
    }
    curl_multi_cleanup(multiOf(multi_));
    if (currentClient == this) currentClient = nullptr;
}

WebClient* WebClient::current() {
    return currentClient;
}
void WebClient::setCurrent(WebClient* client) {
    currentClient = client;
}

std::size_t WebClient::activeCount() const {
    return transfers_.size() + localReads_.size();
}

void WebClient::startTransfer(const std::shared_ptr<RequestState>& state, const std::string& postBody) {
    const std::string wireUrl = escapedForWire(state->url);
    if (std::string problem = urlProblem(wireUrl); !problem.empty()) {
        state->finish(WebResult::NetworkError, problem);
        return;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, wireUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, state.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->curlError);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vestro");
    // One perform per frame reads what the socket holds, one buffer at a time: with curl's 16 KiB
    // default a 60 Hz loop took 37 frames for 50 MiB over loopback, with 128 KiB 14.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L << 10);
    if (state->method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody.c_str());
    }
    if (CURLMcode code = curl_multi_add_handle(multiOf(multi_), easy); code != CURLM_OK) {
        curl_easy_cleanup(easy);
        state->finish(WebResult::NetworkError, std::string("cannot start: ") + curl_multi_strerror(code));
        return;
    }
    state->easy = easy;
    state->client = this;
    transfers_.push_back(state.get());
}

void WebClient::addLocalRead(RequestState* state) {
    state->client = this;
    localReads_.push_back(state);
}

void WebClient::forget(RequestState* state) {
    if (state->easy) {
        curl_multi_remove_handle(multiOf(multi_), state->easy);
        curl_easy_cleanup(state->easy);
        state->easy = nullptr;
        eraseValue(transfers_, state);
    }
    eraseValue(localReads_, state);
    state->client = nullptr;
}

void WebClient::finishTransfer(RequestState& state, int curlCode) {
    long status = 0;
    curl_off_t announced = -1;
    curl_easy_getinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(state.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    forget(&state);
    state.status = status;
    const auto received = static_cast<curl_off_t>(state.body.size());
    if (!state.refusal.empty()) {
        state.body.clear();
        state.finish(WebResult::NetworkError, state.refusal);
    } else if (curlCode != CURLE_OK) {
        state.finish(WebResult::NetworkError, state.curlError[0]
                                                  ? state.curlError
                                                  : curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    } else if (announced >= 0 && announced != received) {
        state.finish(WebResult::NetworkError, "body cut short: " + std::to_string(received) + " of " +
                                                  std::to_string(announced) + " bytes");
    } else if (status >= 400) {
        state.finish(WebResult::HttpError, "HTTP " + std::to_string(status));
    } else {
        state.finish(WebResult::Success);
    }
}

void WebClient::poll() {
    int running = 0;
    curl_multi_perform(multiOf(multi_), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        RequestState* state = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &state);
        finishTransfer(*state, message->data.result); // invalidates message; it is not read again
    }

    const auto now = std::chrono::steady_clock::now();
    for (RequestState* state : std::vector<RequestState*>(transfers_)) {
        const std::chrono::duration<double> elapsed = now - state->started;
        if (state->timeoutSeconds > 0 && elapsed.count() > state->timeoutSeconds) {
            forget(state);
            state->finish(WebResult::NetworkError,
                          "timed out after " + secondsText(state->timeoutSeconds) + " s");
        }
    }

    for (RequestState* state : std::vector<RequestState*>(localReads_)) {
        continueLocalRead(*state, kLocalReadPerPoll);
        if (state->result != WebResult::InProgress) forget(state);
    }
}

} // namespace engine
