#pragma once
// Web requests in the frame: the runtime's WebClient, polled first thing every frame, so tasks
// awaiting a request resume in the same frame the answer arrived. Local reads and picture decodes
// run on the client's work thread, except on a fixed frame time (tests, the scenario player), where
// they are done on the spot.

namespace engine {

class Runtime;

/// Creates the runtime's WebClient, makes it current, and polls it each frame; it goes with the runtime.
void installWeb(Runtime& rt);

} // namespace engine
