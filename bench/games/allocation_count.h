#pragma once
// Counts the heap allocations the calling thread makes. The benchmark binary replaces the C
// allocator's entry points (malloc, calloc, realloc, the aligned ones), so every allocation counts:
// operator new, the standard containers, the physics library and any C library alike. Each thread
// counts its own, so a frame's figure is not blurred by the audio or loading threads.

namespace bench {

/// Allocations this thread made since it started.
long allocations();

} // namespace bench
