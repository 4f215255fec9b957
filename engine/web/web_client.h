#pragma once
// WebClient: drives every http(s) request of the process, big local reads and picture decodes.
// The runtime creates one with itself, installs it with setCurrent() and calls poll() once per
// frame on the main thread; WebRequest::get/postForm use the current client. The transfers run on
// the client's network thread at the pace of the network, not of the frames; local reads and the
// decoding of texture requests' pictures run on its work thread. poll() never waits, reads, decodes
// or copies a body: it takes over what finished and ends what timed out.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NetworkThread;
class WorkThread;
struct RequestState;
struct Transfer;
struct WorkJob;

class WebClient {
  public:
    WebClient();
    /// Ends every running request as a network error "web client shut down" and uninstalls itself.
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    /// Advances all transfers without blocking; requests that ended become done here.
    void poll();
    /// While this says so, local reads and picture decodes are done on the spot, as if they took no
    /// time: for runtimes on a fixed frame time (tests, the scenario player), whose frames stand for
    /// no wall time, so that their runs come out the same every time.
    void setWorkInline(std::function<bool()> inlineNow) { workInline_ = std::move(inlineNow); }
    /// Requests still running (transfers, local reads and picture decodes).
    std::size_t activeCount() const;

    /// The client new requests run on; null when none is installed.
    static WebClient* current();
    /// Installs the client of the runtime (null to uninstall).
    static void setCurrent(WebClient* client);

  private:
    friend class WebRequest;
    friend struct RequestState;

    void startTransfer(const std::shared_ptr<RequestState>& state, const std::string& postBody);
    /// True when local reads and decodes are to be done on the spot (see setWorkInline).
    bool worksInline() const { return workInline_ && workInline_(); }
    /// Reads the state's opened local source (and decodes it, for a texture request) on the work thread.
    void startLocalRead(const std::shared_ptr<RequestState>& state);
    void startWork(RequestState& state, std::shared_ptr<WorkJob> job);
    void forget(RequestState* state);
    /// Takes the state off the client's lists; returns its transfer, if it had one running.
    std::shared_ptr<Transfer> detach(RequestState& state);
    void finishTransfer(RequestState& state, Transfer& transfer);
    void finishWork(RequestState& state, WorkJob& job);

    std::unique_ptr<NetworkThread> network_;
    std::unique_ptr<WorkThread> work_;
    std::vector<RequestState*> transfers_;
    std::vector<RequestState*> working_; ///< waiting for their job on the work thread
    std::function<bool()> workInline_;
};

} // namespace engine
