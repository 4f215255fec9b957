// Download buffers handed back are reused for bodies of about their size, and no more than the limit
// is kept.

#include "engine/web/body_buffers.h"

#include <gtest/gtest.h>

namespace {

using engine::kRecycledBodyLimit;
using engine::kRecycledBodyMinimum;

TEST(BodyBuffers, AReturnedBufferServesTheNextBodyOfAboutItsSize) {
    auto first = engine::takeBodyBuffer(8 * kRecycledBodyMinimum);
    first.assign(5 * kRecycledBodyMinimum, 'x');
    const std::uint8_t* memory = first.data();
    const std::size_t kept = engine::recycledBodyBytes();
    engine::recycleBodyBuffer(std::move(first));
    EXPECT_EQ(engine::recycledBodyBytes(), kept + 8 * kRecycledBodyMinimum);

    // Far smaller bodies get their own buffer; one of about the size gets the kept one, empty.
    auto small = engine::takeBodyBuffer(2 * kRecycledBodyMinimum);
    EXPECT_NE(small.data(), memory);
    auto again = engine::takeBodyBuffer(6 * kRecycledBodyMinimum);
    EXPECT_EQ(again.data(), memory);
    EXPECT_TRUE(again.empty());
    EXPECT_GE(again.capacity(), 6 * kRecycledBodyMinimum);
    EXPECT_EQ(engine::recycledBodyBytes(), kept);
}

TEST(BodyBuffers, KeepsNoMoreThanTheLimitAndNothingSmall) {
    const std::size_t piece = kRecycledBodyLimit / 4;
    std::vector<std::vector<std::uint8_t>> bodies;
    for (int i = 0; i < 6; ++i)
        bodies.push_back(engine::takeBodyBuffer(piece));
    for (auto& body : bodies)
        engine::recycleBodyBuffer(std::move(body));
    EXPECT_LE(engine::recycledBodyBytes(), kRecycledBodyLimit);
    EXPECT_GE(engine::recycledBodyBytes(), 3 * piece);

    const std::size_t before = engine::recycledBodyBytes();
    std::vector<std::uint8_t> tiny(1000, 'x');
    engine::recycleBodyBuffer(std::move(tiny));
    EXPECT_EQ(engine::recycledBodyBytes(), before);
}

} // namespace
