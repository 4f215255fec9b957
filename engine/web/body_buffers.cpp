/*
 * Keeps large byte vectors for reuse in one process-wide pool behind a mutex. Taking one moves it
 * out of the pool or reserves a new one; giving one back may push out older ones to stay within
 * the limit. The byte total counts capacities, since kept vectors are empty.
 */
#include "engine/web/body_buffers.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include <sys/mman.h>

namespace engine {
namespace {

struct Kept {
    std::mutex mutex;
    std::deque<std::vector<std::uint8_t>> buffers; // the longest unused first
    std::size_t bytes = 0;
};

Kept& kept() {
    static auto* pool = new Kept; // never destroyed: transfers may end on other threads at exit
    return *pool;
}

// Filling fresh memory faults once per 4 KiB page; 2 MiB pages all but remove the faults where the
// system offers them. Only a hint.
void preferHugePages(std::vector<std::uint8_t>& buffer) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kWorthIt = 8 << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (buffer.capacity() < kWorthIt) return;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    // Rounded up here and down below, so only whole pages inside the buffer are advised: a start
    // of 5000 becomes 8192.
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + buffer.capacity()) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
#endif
}

} // namespace

std::vector<std::uint8_t> takeBodyBuffer(std::size_t size) {
    std::vector<std::uint8_t> buffer;
    if (size >= kRecycledBodyMinimum) {
        Kept& pool = kept();
        std::lock_guard lock(pool.mutex);
        // For a size of 10 MiB a capacity of 15 MiB fits and one of 24 MiB does not, so small
        // bodies leave large buffers alone.
        auto fits = [size](const auto& b) { return b.capacity() >= size && b.capacity() / 2 <= size; };
        if (auto at = std::find_if(pool.buffers.rbegin(), pool.buffers.rend(), fits); at != pool.buffers.rend()) {
            buffer = std::move(*at);
            // A reverse iterator's base() is one element past it; stepping once first makes the
            // erase hit the moved-out entry.
            pool.buffers.erase(std::next(at).base());
            pool.bytes -= buffer.capacity();
            return buffer;
        }
    }
    buffer.reserve(size);
    preferHugePages(buffer);
    return buffer;
}

void recycleBodyBuffer(std::vector<std::uint8_t>&& buffer) {
    std::vector<std::uint8_t> taken = std::move(buffer);
    const std::size_t capacity = taken.capacity();
    if (capacity < kRecycledBodyMinimum || capacity > kRecycledBodyLimit) return;
    taken.clear();
    std::deque<std::vector<std::uint8_t>> dropped; // freed outside the lock
    Kept& pool = kept();
    std::lock_guard lock(pool.mutex);
    // capacity is within the limit by itself, so the loop ends at the latest with an empty pool,
    // and front() has an element whenever it is called.
    while (pool.bytes + capacity > kRecycledBodyLimit) {
        pool.bytes -= pool.buffers.front().capacity();
        dropped.push_back(std::move(pool.buffers.front()));
        pool.buffers.pop_front();
    }
    pool.bytes += capacity;
    pool.buffers.push_back(std::move(taken));
}

std::size_t recycledBodyBytes() {
    Kept& pool = kept();
    std::lock_guard lock(pool.mutex);
    return pool.bytes;
}

} // namespace engine
