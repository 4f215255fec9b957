#pragma once
// HttpProbe: the plain HTTP client of the connectivity check. One GET runs on a worker thread so
// the frame never waits for the network; the main thread polls isDone() (or co_awaits the probe)
// and reads the outcome there.
//
//   auto probe = HttpProbe::start(probeAddress);
//   co_await probe;
//   bool online = probe.result().find(marker) != std::string::npos;

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

/// Characters of the body the connectivity check looks at.
inline constexpr std::size_t kProbeLength = 80;

/// The check's reading of an answer: "" when the status is below 200 or above 298; otherwise a text of
/// exactly `length` characters, the body's first characters with NULs where the body ran out.
/// Characters are UTF-8 sequences (a byte that starts none counts as one).
std::string probeText(long status, std::string_view body, std::size_t length = kProbeLength);

/// Bytes taken by the first `characters` UTF-8 characters of text, or npos if it holds fewer complete ones.
std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters);

class HttpProbe {
  public:
    /// An empty probe: done, not answered, result "".
    HttpProbe();

    /// Starts a GET of an http(s) URL on a worker thread; redirects are followed; reading stops after
    /// `length` characters of the body. Gives up after timeoutSeconds.
    static HttpProbe start(std::string url, std::size_t length = kProbeLength, double timeoutSeconds = 5.0);

    /// True once the answer (or the failure) is in. Safe to call every frame.
    bool isDone() const;
    /// True when a server answered (any status) and its body was read as far as needed.
    bool answered() const;
    /// The status of the answer; 0 when none came.
    long status() const;
    /// The start of the body as received: at most `length` characters.
    const std::string& body() const;
    /// probeText(status(), body()) for an answer; "" for a failure and while running.
    std::string result() const;
    /// Why no answer came (refused, unresolved, timed out, cut short); empty otherwise.
    const std::string& error() const;

  private:
    struct Job;
    std::shared_ptr<Job> job_; ///< the last handle to go stops the worker and waits for it (milliseconds)
};

} // namespace engine
