#pragma once
// WebClient: drives every http(s) request of the process and the tail of big local reads.
// The runtime creates one with itself, installs it with setCurrent() and calls poll() once per
// frame on the main thread; WebRequest::get/postForm use the current client. The transfers run on
// the client's network thread at the pace of the network, not of the frames; poll() never waits
// and copies no body: it takes over what finished, ends what timed out and reads local files on.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NetworkThread;
struct RequestState;
struct Transfer;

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
    /// Takes the state off the client's lists; returns its transfer, if it had one running.
    std::shared_ptr<Transfer> detach(RequestState& state);
    void finishTransfer(RequestState& state, Transfer& transfer);

    std::unique_ptr<NetworkThread> network_;
    std::vector<RequestState*> transfers_;
    std::vector<RequestState*> localReads_;
};

} // namespace engine
