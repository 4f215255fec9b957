/*
 * Runs web requests for the main thread: transfers go to a network thread, file reads and picture
 * decodes to a work thread, and poll() takes the results back. A running RequestState sits on
 * transfers_ or working_, and its transfer or job points back to it through owner. detach() cuts
 * these links before a running request ends or moves on from download to decode. A result whose
 * owner is null is no longer wanted, and poll() skips it.
 */
#include "engine/web/web_client.h"

#include "engine/web/network_thread.h"
#include "engine/web/request_state.h"
#include "engine/web/work_thread.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

WebClient* currentClient = nullptr;

// Like a browser: a burst of requests to one host queues on a few reused connections instead
// of flooding a small server's accept queue (dropped connects cost a second each to retry).
constexpr long kConnectionsPerHost = 6;
// Refuses what curl would only reject later, and schemes other than http(s), with curl's own wording.
std::string urlProblem(const std::string& url) {
    // With flags 0 curl does not guess a scheme, so "example.com/a" is refused as malformed. An
    // ftp address may still parse, and the scheme check then catches it.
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
    // The byte must be unsigned for the comparison with 0x80 and the shift. A UTF-8 é (C3 A9)
    // becomes "%C3%A9"; '%' passes unchanged, so escaped parts are not escaped twice.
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
    network_ = std::make_unique<NetworkThread>(kConnectionsPerHost);
    work_ = std::make_unique<WorkThread>();
}

WebClient::~WebClient() {
    // Walks a copy, because forget() erases from the list itself.
    for (RequestState* state : std::vector<RequestState*>(transfers_)) {
        forget(state);
        state->finish(WebResult::NetworkError, "web client shut down");
    }
    for (RequestState* state : std::vector<RequestState*>(working_)) {
        forget(state);
        state->finish(WebResult::NetworkError, "web client shut down");
    }
    // The threads go only after the requests were detached: a file read in hand then stops at its
    // cancelled flag instead of holding up the join.
    network_.reset();
    work_.reset();
    if (currentClient == this) currentClient = nullptr;
}

WebClient* WebClient::current() {
    return currentClient;
}
void WebClient::setCurrent(WebClient* client) {
    currentClient = client;
}

std::size_t WebClient::activeCount() const {
    return transfers_.size() + working_.size();
}

void WebClient::startTransfer(const std::shared_ptr<RequestState>& state, const std::string& postBody) {
    const std::string wireUrl = escapedForWire(state->url);
    if (std::string problem = urlProblem(wireUrl); !problem.empty()) {
        state->finish(WebResult::NetworkError, problem);
        return;
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, wireUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // urlProblem() sees only the first address; this keeps a redirect from leading to another
    // scheme such as file:.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vestro");
    // Fewer, bigger reads for big bodies: curl's 16 KiB default costs eight times the wake-ups.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 128L << 10);
    if (state->method == "POST") {
        // The size has to be set before the copy, or curl would measure the body with strlen and
        // cut it at a zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody.c_str());
    }
    auto transfer = std::make_shared<Transfer>(easy);
    transfer->maxBytes = state->maxBytes;
    transfer->owner = state.get();
    state->transfer = transfer;
    state->client = this;
    transfers_.push_back(state.get());
    network_->start(std::move(transfer));
}

void WebClient::startLocalRead(const std::shared_ptr<RequestState>& state) {
    auto job = std::make_shared<WorkJob>();
    job->source = std::move(state->local);
    job->decode = state->wantTexture;
    startWork(*state, std::move(job));
}

// Also reached from finishTransfer(), where detach() has just cleared client, so it is set again.
// All links stand before the job is handed over.
void WebClient::startWork(RequestState& state, std::shared_ptr<WorkJob> job) {
    job->owner = &state;
    state.job = job;
    state.client = this;
    working_.push_back(&state);
    work_->start(std::move(job));
}

// Works for a state on either list or on none, since erasing an absent value does nothing.
// Clearing owner makes poll() skip a result that is finished but not yet collected, and cancelled
// lets the work thread stop early.
std::shared_ptr<Transfer> WebClient::detach(RequestState& state) {
    std::shared_ptr<Transfer> transfer = std::move(state.transfer);
    if (transfer) transfer->owner = nullptr;
    if (auto job = std::move(state.job)) {
        job->owner = nullptr;
        job->cancelled = true;
    }
    eraseValue(transfers_, &state);
    eraseValue(working_, &state);
    state.client = nullptr;
    return transfer;
}

void WebClient::forget(RequestState* state) {
    if (auto transfer = detach(*state)) network_->cancel(std::move(transfer));
}

// detach() comes first because startWork() below may put the state on working_. The transfer
// outlives it, held by the vector poll() is walking. A refusal outranks curl's code, so the error
// names the bound that was passed.
void WebClient::finishTransfer(RequestState& state, Transfer& transfer) {
    detach(state);
    state.status = transfer.status;
    state.body = std::move(transfer.body);
    const auto received = static_cast<std::int64_t>(state.body.size());
    // The bound may have been set after the bytes came: it holds all the same.
    if (transfer.refusal.empty() && state.maxBytes > 0 && state.body.size() > state.maxBytes)
        transfer.refusal = "the answer is larger than " + std::to_string(state.maxBytes) + " bytes";
    if (!transfer.refusal.empty()) {
        state.finish(WebResult::NetworkError, transfer.refusal);
    } else if (transfer.curlCode != CURLE_OK) {
        state.finish(WebResult::NetworkError,
                     transfer.curlError[0] ? transfer.curlError
                                           : curl_easy_strerror(static_cast<CURLcode>(transfer.curlCode)));
    } else if (transfer.announced >= 0 && transfer.announced != received) {
        // With 1000 bytes announced and 600 received: "body cut short: 600 of 1000 bytes". A
        // negative announced value skips this check.
        state.finish(WebResult::NetworkError, "body cut short: " + std::to_string(received) + " of " +
                                                  std::to_string(transfer.announced) + " bytes");
    } else if (transfer.status >= 400) {
        state.finish(WebResult::HttpError, "HTTP " + std::to_string(transfer.status));
    } else if (state.wantTexture && !worksInline()) {
        auto job = std::make_shared<WorkJob>();
        job->body = std::move(state.body);
        job->decode = true;
        startWork(state, std::move(job));
    } else {
        state.finish(WebResult::Success);
    }
}

// The body goes back to the state even after a decode, so bytes() works for texture requests too;
// after a failed read it is empty.
void WebClient::finishWork(RequestState& state, WorkJob& job) {
    detach(state);
    state.body = std::move(job.body);
    if (!job.error.empty())
        state.finish(WebResult::NetworkError, job.error);
    else if (job.decode)
        state.finishDecoded(std::move(job.picture));
    else
        state.finish(WebResult::Success);
}

void WebClient::poll() {
    // Results are taken over before the timeouts below, so an answer already collected wins over a
    // limit that ran out in the same frame.
    for (const auto& transfer : network_->collect())
        if (transfer->owner) finishTransfer(*transfer->owner, *transfer);
    for (const auto& job : work_->collect())
        if (job->owner) finishWork(*job->owner, *job);

    const auto now = std::chrono::steady_clock::now();
    // Only transfers are timed, not reads or decodes. With a limit of 10 and 10.02 s elapsed the
    // error is "timed out after 10 s". forget() shortens transfers_, hence the copy.
    for (RequestState* state : std::vector<RequestState*>(transfers_)) {
        const std::chrono::duration<double> elapsed = now - state->started;
        if (state->timeoutSeconds > 0 && elapsed.count() > state->timeoutSeconds) {
            forget(state);
            state->finish(WebResult::NetworkError,
                          "timed out after " + secondsText(state->timeoutSeconds) + " s");
        }
    }
}

} // namespace engine
