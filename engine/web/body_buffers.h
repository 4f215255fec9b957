#pragma once
// Download bodies land in memory the process has already touched. Filling fresh memory costs a page
// fault and the zeroing of every 4 KiB page (on a virtual machine whose host takes freed memory back:
// 35–150 ms for 50 MiB, as long as the whole transfer), so a big body's buffer goes back here once
// its bytes are no longer needed (saved to the cache, or the request dropped) and the next download
// of about its size fills it instead. Safe from any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Bodies below this size are not worth keeping (the allocator keeps such memory anyway).
inline constexpr std::size_t kRecycledBodyMinimum = 1 << 20;
/// The most the kept buffers hold in all; the longest unused go first.
inline constexpr std::size_t kRecycledBodyLimit = 64u << 20;

/// An empty buffer with room for at least `size` bytes: a kept one of about that size (at most twice
/// it) when there is one, else a new one.
std::vector<std::uint8_t> takeBodyBuffer(std::size_t size);

/// Keeps a finished body's buffer for a later download; its bytes are dropped.
void recycleBodyBuffer(std::vector<std::uint8_t>&& buffer);

/// What the kept buffers hold in all, in bytes of capacity.
std::size_t recycledBodyBytes();

} // namespace engine
