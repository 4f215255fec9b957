/*
 * Recycles the physics library's memory through free lists, one per power-of-two size class,
 * behind a single mutex. An allocation pops a block of its class or takes a new one from the C
 * heap; a release reads the header just before the payload to learn which list gets the block
 * back. Requests too large or too strictly aligned for the classes bypass the lists and return to
 * the heap when freed.
 */
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine::physics_detail {
namespace {

constexpr std::size_t kHeader = 16;   // before every block: its size class or its raw address
constexpr std::size_t kSmallest = 32; // class 0; each class doubles
constexpr int kClasses = 9;           // up to 8 KiB
// No class index reaches this value, so it marks a block unambiguously.
constexpr std::uintptr_t kUnpooled = ~std::uintptr_t{0};

struct Header {
    std::uintptr_t sizeClass; // kUnpooled for blocks malloc keeps
    void* raw;                // what malloc returned, for unpooled blocks
};
static_assert(sizeof(Header) <= kHeader);

// The link sits in the payload of a free block, so the header before it keeps its size class for
// the next release.
struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    std::mutex lock;
    std::array<FreeBlock*, kClasses> heads{};
    std::atomic<long> misses{0};
};

Lists& lists() {
    static Lists* l = new Lists; // never destroyed: the library may free blocks during exit
    return *l;
}

// Rounds up: 100 bytes passes 32 and 64 and lands in class 2 (128). 8192 is still class 8, while
// 8193 gives -1.
int classOf(std::size_t size) {
    std::size_t cap = kSmallest;
    for (int c = 0; c < kClasses; ++c, cap *= 2)
        if (size <= cap) return c;
    return -1;
}

Header* headerOf(void* payload) {
    return reinterpret_cast<Header*>(static_cast<char*>(payload) - kHeader);
}

void* unpooled(std::size_t size, std::size_t alignment) {
    lists().misses.fetch_add(1, std::memory_order_relaxed);
    // The gap is a whole alignment step, so the payload stays aligned. At 64 the header takes the
    // last 16 of the 64 lead bytes, which is why raw has to be stored for free.
    const std::size_t lead = alignment > kHeader ? alignment : kHeader;
    void* raw = std::aligned_alloc(lead, (lead + size + lead - 1) / lead * lead);
    if (!raw) throw std::bad_alloc();
    void* payload = static_cast<char*>(raw) + lead;
    *headerOf(payload) = Header{kUnpooled, raw};
    return payload;
}

[[maybe_unused]] void* allocate(std::size_t size, int alignment) {
    const int c = classOf(size);
    if (c < 0 || alignment > static_cast<int>(kHeader))
        return unpooled(size, static_cast<std::size_t>(alignment));
    Lists& l = lists();
    {
        std::lock_guard guard(l.lock);
        if (FreeBlock* block = l.heads[static_cast<std::size_t>(c)]) {
            l.heads[static_cast<std::size_t>(c)] = block->next;
            return block;
        }
    }
    l.misses.fetch_add(1, std::memory_order_relaxed);
    void* raw = std::aligned_alloc(kHeader, kHeader + (kSmallest << c));
    if (!raw) throw std::bad_alloc();
    void* payload = static_cast<char*>(raw) + kHeader;
    *headerOf(payload) = Header{static_cast<std::uintptr_t>(c), nullptr};
    return payload;
}

[[maybe_unused]] void release(void* payload) {
    if (!payload) return;
    Header& h = *headerOf(payload);
    if (h.sizeClass == kUnpooled) {
        std::free(h.raw);
        return;
    }
    Lists& l = lists();
    std::lock_guard guard(l.lock);
    auto* block = static_cast<FreeBlock*>(payload);
    block->next = l.heads[h.sizeClass];
    l.heads[h.sizeClass] = block;
}

} // namespace

void usePooledBulletMemory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustomAligned(allocate, release); });
#endif
}

long bulletMemoryMisses() {
    return lists().misses.load(std::memory_order_relaxed);
}

} // namespace engine::physics_detail
