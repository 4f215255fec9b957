#pragma once
// Stands in for the runtime's frame loop: one WebClient::poll() per "frame".

#include "engine/web/web_client.h"

#include <chrono>
#include <thread>

/// Polls once per frame until done() holds; returns the frames spent, or -1 after maxFrames.
template <typename Done>
int pollUntil(engine::WebClient& client, Done done, int maxFrames = 10000,
              std::chrono::microseconds frame = std::chrono::milliseconds(1)) {
    for (int frames = 0; frames <= maxFrames; ++frames) {
        if (done()) return frames;
        client.poll();
        std::this_thread::sleep_for(frame);
    }
    return -1;
}
