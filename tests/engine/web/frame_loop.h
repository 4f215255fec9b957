#pragma once
// Stands in for the runtime's frame loop: one WebClient::poll() per "frame".

#include "engine/web/web_client.h"

#include <chrono>
#include <thread>
#include <time.h>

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

/// CPU time the calling thread has spent, in seconds (time it was preempted does not count).
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
