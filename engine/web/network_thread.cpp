/*
 * Runs curl transfers on one thread and passes them between threads through lists behind a mutex.
 * start() and cancel() queue a transfer and wake the thread; its loop takes those commands, lets
 * curl move data, gathers what ended and waits again. onBody fills a transfer's body as data
 * arrives and refuses it once it passes the bound. Transfers that curl reports as done give up
 * their handle before they reach the finished list, which collect() empties.
 */
#include "engine/web/network_thread.h"

#include "engine/web/body_buffers.h"
#include "engine/web/request_state.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// An announced length is only a hint for the first allocation; a lying header must not reserve gigabytes.
constexpr curl_off_t kMaxReserve = 256 << 20;
// The longest the thread sleeps when nothing happens; commands wake it at once.
constexpr int kIdleWaitMs = 1000;

CURLM* multiOf(void* multi) {
    return static_cast<CURLM*>(multi);
}

bool overBound(const Transfer& transfer, std::uint64_t bytes) {
    const std::uint64_t bound = transfer.maxBytes.load(std::memory_order_relaxed);
    return bound > 0 && bytes > bound;
}

// Called from onBody, when the headers are in. Without a length expectedSize stays -1, so the next
// chunk asks again.
void noteAnnouncedLength(Transfer& transfer) {
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return;
    transfer.expectedSize = length;
    // A length of 1 GiB reserves 256 MiB and the body grows from there; one over the bound
    // reserves nothing, as onBody refuses it right after.
    if (!overBound(transfer, static_cast<std::uint64_t>(length)))
        reserveBody(transfer.body, static_cast<std::size_t>(std::min(length, kMaxReserve)));
}

// Runs on the network thread, inside curl_multi_perform.
std::size_t onBody(char* data, std::size_t, std::size_t size, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.expectedSize < 0) noteAnnouncedLength(transfer);
    const std::int64_t announced = transfer.expectedSize;
    // The announced length refuses a body before a byte is stored; the running total covers
    // answers with no length. With a bound of 1000, 900 bytes held and 200 arriving, 1100 is
    // refused.
    if (overBound(transfer, static_cast<std::uint64_t>(std::max<std::int64_t>(announced, 0))) ||
        overBound(transfer, transfer.body.size() + size)) {
        transfer.refusal =
            "the answer is larger than " + std::to_string(transfer.maxBytes.load()) + " bytes";
        return 0; // curl ends the transfer
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data); // same element type: a plain memmove
    transfer.body.insert(transfer.body.end(), bytes, bytes + size);
    transfer.received.store(transfer.body.size(), std::memory_order_relaxed);
    return size;
}

} // namespace

// curl keeps this address and that of curlError, so the object must not move while its handle
// lives.
Transfer::Transfer(void* easyHandle) : easy(easyHandle) {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
}

Transfer::~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    recycleBodyBuffer(std::move(body));
}

NetworkThread::NetworkThread(long perHost) : multi_(curl_multi_init()) {
    curl_multi_setopt(multiOf(multi_), CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
    thread_ = std::thread([this] { run(); });
}

NetworkThread::~NetworkThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Ends the poll at once instead of after up to a second. The multi handle is freed only after
    // the join, as the thread uses it until then.
    curl_multi_wakeup(multiOf(multi_));
    thread_.join();
    curl_multi_cleanup(multiOf(multi_));
}

void NetworkThread::start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        toStart_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multiOf(multi_));
}

void NetworkThread::cancel(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        toCancel_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multiOf(multi_));
}

std::vector<std::shared_ptr<Transfer>> NetworkThread::collect() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void NetworkThread::run() {
    for (;;) {
        takeCommands();
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        int running = 0;
        curl_multi_perform(multiOf(multi_), &running);
        readFinished();
        // A wakeup sent since takeCommands() is remembered by curl and ends this wait at once, so
        // a new command does not lie for the full second.
        curl_multi_poll(multiOf(multi_), nullptr, 0, kIdleWaitMs, nullptr);
    }
    for (const auto& transfer : running_)
        drop(*transfer);
    running_.clear();
}

void NetworkThread::takeCommands() {
    std::vector<std::shared_ptr<Transfer>> starts, cancels;
    {
        // Only the swap holds the lock, so adding and removing handles does not make the main
        // thread wait.
        std::lock_guard lock(mutex_);
        starts.swap(toStart_);
        cancels.swap(toCancel_);
    }
    // Starts come before cancels: a transfer queued in both lists is added first, then found and
    // dropped.
    for (auto& transfer : starts) {
        if (CURLMcode code = curl_multi_add_handle(multiOf(multi_), transfer->easy); code != CURLM_OK) {
            // A transfer that curl would not take is still reported through collect(); its handle
            // stays in easy and ~Transfer frees it.
            transfer->curlCode = CURLE_FAILED_INIT;
            std::snprintf(transfer->curlError, sizeof transfer->curlError, "cannot start: %s",
                          curl_multi_strerror(code));
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(transfer));
            continue;
        }
        running_.push_back(std::move(transfer));
    }
    for (const auto& transfer : cancels) {
        auto at = std::find(running_.begin(), running_.end(), transfer);
        if (at == running_.end()) continue; // finished meanwhile, or never started
        drop(**at);
        running_.erase(at);
    }
}

// Freeing an easy handle unmaps its receive buffer, which costs the main thread ~10 µs a handle
// (50 of them: half a millisecond in one frame): it is done here, as soon as the transfer ends.
void NetworkThread::drop(Transfer& transfer) {
    // curl wants a handle taken off the multi handle before it is freed; the null then tells
    // ~Transfer that nothing is left to free.
    curl_multi_remove_handle(multiOf(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
}

void NetworkThread::readFinished() {
    std::vector<std::shared_ptr<Transfer>> done;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        transfer->curlCode = message->data.result;
        curl_off_t announced = -1;
        // Read before drop(), which frees the handle these values come from.
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &transfer->status);
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        transfer->announced = announced;
        drop(*transfer); // invalidates message; it is not read again
        // A handle added to curl has its transfer in running_ until it is dropped, so the search
        // finds it.
        auto at = std::find_if(running_.begin(), running_.end(),
                               [&](const auto& running) { return running.get() == transfer; });
        done.push_back(std::move(*at));
        running_.erase(at);
    }
    if (done.empty()) return;
    std::lock_guard lock(mutex_);
    finished_.insert(finished_.end(), std::make_move_iterator(done.begin()),
                     std::make_move_iterator(done.end()));
}

} // namespace engine
