/*
 * Runs one GET with libcurl's multi interface on a thread of its own, so that the wait for the
 * network can be broken off. start() creates a Job and its worker, onBody() gathers the body until
 * enough characters are in, and run() records the outcome and sets done last. The accessors look
 * at done before they touch the plain result fields. When the last handle goes, the Job's
 * destructor cancels the transfer and joins the worker.
 */
#include "platform/http_probe.h"

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace engine {

struct HttpProbe::Job {
    Job(std::string address, std::size_t characters, double timeout)
        : url(std::move(address)), length(characters), timeoutSeconds(timeout), multi(curl_multi_init()) {}
    ~Job() {
        if (worker.joinable()) {
            cancel = true;
            curl_multi_wakeup(multi); // ends the worker's wait at once
            worker.join();
        }
        // Only after the join, since the worker uses this handle until it ends.
        curl_multi_cleanup(multi);
    }

    void run();
    static std::size_t onBody(char* data, std::size_t, std::size_t size, void* user);

    const std::string url;
    const std::size_t length;
    const double timeoutSeconds;
    CURLM* const multi;
    std::thread worker;
    std::atomic<bool> cancel = false;
    std::atomic<bool> done = false;

    // Written by the worker before `done` is set, read by the main thread after.
    bool answered = false;
    // Tells the deliberate stop in onBody() from a real write error, as libcurl reports both with
    // the same code.
    bool haveEnough = false;
    long status = 0;
    std::string body;
    std::string error;
    char curlError[CURL_ERROR_SIZE] = {};
};

std::size_t HttpProbe::Job::onBody(char* data, std::size_t, std::size_t size, void* user) {
    auto& job = *static_cast<Job*>(user);
    job.body.append(data, size);
    // Counted over the whole body, because a character may be split between two chunks. With
    // length 80, a first chunk of 1000 ASCII bytes gives 80 and ends the transfer.
    const std::size_t enough = utf8PrefixBytes(job.body, job.length);
    if (enough == std::string::npos) return size;
    // Everything the check looks at is here: the rest of the page is not fetched.
    job.body.resize(enough);
    job.haveEnough = true;
    return CURL_WRITEFUNC_ERROR;
}

void HttpProbe::Job::run() {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Covers the whole transfer, redirects included; 5.0 seconds become 5000.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "vestro");
    curl_multi_add_handle(multi, easy);

    CURLcode code = CURLE_OK;
    bool finished = false;
    while (!finished && !cancel) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            code = message->data.result;
            finished = true;
        }
        // Sleeps until there is network activity, a wakeup or one second has passed.
        if (!finished) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    if (cancel) {
        error = "probe cancelled";
    } else if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && haveEnough)) {
        answered = true;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    } else {
        body.clear();
        // The buffer stays empty when libcurl has no details; the general text for the code serves
        // then.
        error = curlError[0] ? curlError : curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    // Has to be the last write: it publishes the plain fields above to the reading thread.
    done = true;
}

HttpProbe::HttpProbe() = default;

HttpProbe HttpProbe::start(std::string url, std::size_t length, double timeoutSeconds) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpProbe probe;
    probe.job_ = std::make_shared<Job>(std::move(url), length, timeoutSeconds);
    // The thread gets a plain pointer on purpose: a shared one would keep the Job alive, and its
    // destructor could then run on the worker and join itself.
    probe.job_->worker = std::thread([job = probe.job_.get()] { job->run(); });
    return probe;
}

bool HttpProbe::isDone() const {
    return !job_ || job_->done;
}
bool HttpProbe::answered() const {
    return isDone() && job_ && job_->answered;
}
long HttpProbe::status() const {
    return answered() ? job_->status : 0;
}

const std::string& HttpProbe::body() const {
    static const std::string none;
    return answered() ? job_->body : none;
}

std::string HttpProbe::result() const {
    return answered() ? probeText(job_->status, job_->body, job_->length) : "";
}

const std::string& HttpProbe::error() const {
    static const std::string none;
    return isDone() && job_ ? job_->error : none;
}

} // namespace engine
