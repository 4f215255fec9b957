#pragma once
// WebClient: drives every http(s) request of the process and the tail of big local reads.
// The runtime creates one with itself, installs it with setCurrent() and calls poll() once per
// frame on the main thread; WebRequest::get/postForm use the current client. poll() never waits:
// one curl_multi_perform, then it collects what finished.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RequestState;

class WebClient {
  public:
    WebClient();
    /// Ends every running request as a network error "web client shut down" and uninstalls itself.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    /// Advances all transfers without blocking; requests that ended become done here.
    void poll();
    /// Requests still running (transfers and unfinished local reads).
    std::size_t activeCount() const;

    /// The client new requests run on; null when none is installed.
    static WebClient* current();
    /// Installs the client of the runtime (null to uninstall).
    static void setCurrent(WebClient* client);

  private:
    friend class WebRequest;
    friend struct RequestState;

    void startTransfer(const std::shared_ptr<RequestState>& state, const std::string& postBody);
    void addLocalRead(RequestState* state);
    void forget(RequestState* state);
    void finishTransfer(RequestState& state, int curlCode);

    void* multi_;
    std::vector<RequestState*> transfers_;
    std::vector<RequestState*> localReads_;
};

} // namespace engine
