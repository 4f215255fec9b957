#pragma once
// Internal: the memory the physics library asks for. A body or collider that joins the world again
// (a pooled copy switched on) makes the library build a broadphase proxy and tree node, and two
// bodies that start to touch make it build a pair cache: left to malloc, steady play would allocate
// every time. Blocks up to 8 KiB go back to a free list by size when the library frees them and are
// handed out again, so once play has warmed up the lists hold what it needs. Sanitizer builds keep
// plain malloc, so the sanitizer still sees every block.

namespace engine::physics_detail {

/// Routes the library's allocations through the free lists; call before the library allocates
/// anything (PhysicsWorld's constructor does). Later calls do nothing.
void usePooledBulletMemory();

/// Allocations the free lists could not serve and handed to malloc (for benchmarks and tests).
long bulletMemoryMisses();

} // namespace engine::physics_detail
