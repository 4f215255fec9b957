#pragma once
// WebRequest: one GET or form POST, awaitable from a task (`co_await request;` waits for isDone()).
//
//   auto r = WebRequest::get(url);
//   co_await r;
//   if (r.failed()) co_return;          // the reason is in r.error() and in the log
//   use(r.text());
//
// http(s) requests run on the current WebClient's network thread; the runtime polls the client once
// per frame, and a request becomes done in the first poll after its last byte came.
// file:// and jar:file://<archive>!/<entry> URLs are read locally: a file of up to 64 KiB is read
// completely while the request is created, so it is done at once and an awaiting task spends no
// frame; a bigger one is read on the client's work thread and done in the first poll after
// (read at once when no client is installed, or while the client works inline: see WebClient).
// A texture request's picture is decoded on the work thread too, after its last byte came.
// A cut or mismatched body is a failure, never a success with partial bytes.
// Handles are cheap to copy and share one request; the request is aborted when the last handle goes.
// Main thread only.

#include "engine/image/texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct RequestState;

enum class WebResult {
    InProgress,
    Success,
    NetworkError, ///< no answer: bad URL, refused, unresolved, timed out, cut short, missing file, aborted
    HttpError,    ///< the server answered with status 400 or above (the body is kept)
    DataError,    ///< the answer arrived but could not be used (a texture request whose bytes are no picture)
};

class WebRequest {
  public:
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    /// An empty handle: done and failed, with the error "empty request".
    WebRequest();

    /// Starts a GET of an http(s), file:// or jar:file:// URL.
    static WebRequest get(std::string_view url);
    /// Starts a GET whose body is decoded as a JPEG or PNG picture when it arrives (see texture()).
    static WebRequest getTexture(std::string_view url);
    /// Starts a POST of URL-encoded form fields, sent in the given order (http(s) only).
    static WebRequest postForm(std::string_view url, const FormFields& fields);

    /// True once the request ended, whether it succeeded or not.
    bool isDone() const;
    /// True once it ended with anything but success.
    bool failed() const;
    WebResult result() const;
    bool isNetworkError() const;
    /// True when the server answered with status 400 or above.
    bool isHttpError() const;
    /// The HTTP status of the final answer (after redirects); 0 for local reads and when no answer came.
    long status() const;
    /// Why it failed, in words; empty while running and on success.
    const std::string& error() const;
    const std::string& url() const;

    /// The body. Empty while running and after a network error; kept on an HTTP error.
    std::span<const std::uint8_t> bytes() const;
    /// Moves the body out once done (every handle of the request then sees an empty one): hands a
    /// big download on without copying it. Empty while running.
    std::vector<std::uint8_t> takeBytes();
    /// The body as UTF-8 text, bytes unchanged (a copy: prefer bytes() for big bodies).
    std::string text() const;
    /// Download progress 0…1: received / announced size while running (0 when no size is announced), 1 when
    /// done.
    float progress() const;

    /// Gives up with a network error once this many seconds passed since creation; 0 = no limit (the
    /// default).
    void setTimeout(double seconds);
    /// Gives up with a network error as soon as the body is announced or grows above this many bytes;
    /// 0 = no bound (the default). Set it right after starting the request.
    void setMaxBytes(std::uint64_t bytes);
    /// Ends a running request now, as a network error "aborted"; no effect once done.
    void abort();

    /// The body decoded as a picture; null when it is not one (the reason is logged). Texture requests
    /// decode on the work thread before they are done; other requests here, on the first call (on
    /// the calling thread: use getTexture for pictures).
    TexturePtr texture() const;

  private:
    explicit WebRequest(std::shared_ptr<RequestState> state);
    static WebRequest start(std::string_view method, std::string_view url, std::string postBody,
                            bool wantTexture);

    std::shared_ptr<RequestState> state_;
};

/// True for an http:// or https:// address (in any case): the only kind a server's answer may hand the
/// app to fetch; "file:" and "jar:" addresses read the phone's own files.
bool isWebAddress(std::string_view url);

/// Encodes fields as application/x-www-form-urlencoded, in order ("a=1&b=x+y"; space as '+').
std::string formUrlEncode(const WebRequest::FormFields& fields);

} // namespace engine
