#include "engine/web/web_subsystem.h"

#include "engine/core/runtime.h"
#include "engine/core/subsystem.h"
#include "engine/web/web_client.h"

namespace engine {

namespace {
class WebSubsystem : public Subsystem {
  public:
    // A frame on a fixed frame time (tests, the scenario player) stands for no wall time: local reads
    // and decodes are then done on the spot, so that such runs come out the same every time.
    explicit WebSubsystem(Runtime& rt) {
        client_.setWorkInline([&rt] { return rt.clock().isFixedFrameTime(); });
        WebClient::setCurrent(&client_);
    }
    ~WebSubsystem() override {
        if (WebClient::current() == &client_) WebClient::setCurrent(nullptr);
    }
    void beginFrame(Runtime&) override { client_.poll(); }

  private:
    WebClient client_;
};
} // namespace

void installWeb(Runtime& rt) {
    if (!rt.subsystem<WebSubsystem>()) rt.addSubsystem(std::make_unique<WebSubsystem>(rt));
}

} // namespace engine
