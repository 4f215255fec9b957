#pragma once
// ObbExtractor: copies the tracking dataset that ships inside the package ("VestroPlus.dat", then
// "VestroPlus.xml" under StreamingAssets/Trackset/) into the persistent data folder, on every start,
// and tells its subscribers when the copy is over. The package can only be read through URLs on
// phones, so the copy reads through web requests.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/web/web_request.h"
#include "platform/engine.h"

#include <functional>
#include <string>

class ObbExtractor : public engine::Component {
  public:
    using ExtractAction = std::function<void()>;

    /// The extractor created last (the one of the running start-up scene).
    static inline engine::Ref<ObbExtractor> instance;

    /// Subscribes to the end of the copy; `owner` identifies the subscription for removal.
    void addOnExtractRunning(const void* owner, ExtractAction action);
    void removeOnExtractRunning(const void* owner);

    /// Starts the dataset copy.
    void isExtractedObb();
    /// Writes what the finished request received to outputPath and logs the outcome. A request
    /// that failed writes nothing, so an earlier copy stays as it was.
    void Save(const engine::WebRequest& w, const std::string& outputPath);

    void onCreate() override;

  private:
    engine::Task ExtractObbDatasets();

    engine::Event<> OnExtractRunning;
};
