#pragma once
// One answer of a catalogue step, from the catalogue server when online and not cached, else from
// the cache folder, else from the packaged resources folder. The server's bytes are stored in the
// cache unchanged; a failed server request marks the hub offline so the rest of the task and the
// next loaders read from disk until the connectivity check says otherwise.

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>

namespace catalogue {

struct AnswerStep {
    std::string cacheName;        ///< relative to the cache folder (and to the packaged folder)
    std::string request;          ///< path and query after the catalogue base address
    bool serverNeedsBody = false; ///< an empty server body counts as a failure (product lists)
    bool copyPackaged = false;    ///< a packaged copy that was used is also written into the cache
    /// Daily refresh: the cache counts only while this stamp file exists (absolute path; "" = always).
    /// A server answer then also writes the stamp, empty.
    std::string freshnessStamp;
    bool timesRequest = false;  ///< the hub's timeOut is set to 0 before the request is sent
    bool followsOffline = true; ///< the server is skipped while the hub is offline
    bool marksOffline = true;   ///< a failed server request sets the hub offline
    bool acceptsEmpty = false;  ///< an empty cache or packaged text is an answer, not a failure
};

enum class AnswerSource { None, Server, Cache, Package };

struct Answer {
    AnswerSource source = AnswerSource::None;
    std::string text;
    explicit operator bool() const { return source != AnswerSource::None; }
};

/// Runs the chain for one step; `www` holds the request being awaited. Shows the hub's
/// LoadingStatus (the caller hides it). Ends with `out` empty when no source had an answer.
/// Await it at once: `www` and `out` are used until it ends.
engine::Task obtainAnswer(engine::Ref<maindata> md, AnswerStep step, engine::WebRequest& www, Answer& out);

/// The catalogue base address of the deployment, with a log line once when it is not set.
std::string catalogueBase();

/// Shows or hides the hub's busy indicator (nothing when the scene has none).
void showLoading(maindata& md, bool on);

} // namespace catalogue
