/*
 * Renders plain colours with a headless Renderer, captures them through AsyncReadback and checks
 * the order, size and pixels of what reaches the handler. A capture takes what the renderer drew
 * last, so each test renders before its first capture. Delivery may come later, from poll(), from
 * a further capture() or from finish(), which drains what is pending; the tests therefore compare
 * seen_ only once delivery is certain.
 */
#include "engine/core/log.h"
#include "engine/render/async_readback.h"
#include "engine/render/renderer.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// What a test keeps of one delivered frame. Only samples are stored, so no pixel buffer is held
// beyond the handler call.
struct Seen {
    std::uint64_t sequence;
    int width, height;
    glm::ivec3 centre;
    glm::ivec3 left, right;
};

class AsyncReadbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The rectangles in the tests below depend on this 64x64 frame size.
        context_ = &test::headlessContext({64, 64});
        renderer_ = std::make_unique<Renderer>(*context_);
    }

    AsyncReadback::Handler recorder() {
        // The handler writes to the fixture through this. Each AsyncReadback is a local of its
        // test, so it is gone before seen_ is.
        return [this](const CapturedFrame& f) {
            const int bpp = bytesPerPixel(f.format);
            auto at = [&](int x, int y) {
                // Rows are tightly packed: in a 32 pixel wide RGB24 frame, pixel (2, 16) starts at
                // byte (16 * 32 + 2) * 3 = 1542.
                const std::uint8_t* p =
                    f.pixels.data() +
                    (std::size_t(y) * std::size_t(f.width) + std::size_t(x)) * std::size_t(bpp);
                return glm::ivec3(p[0], p[1], p[2]);
            };
            // An exact size means no padding between rows, which the offsets in at() rely on.
            EXPECT_EQ(f.pixels.size(), std::size_t(f.width) * std::size_t(f.height) * std::size_t(bpp));
            // The side samples sit two pixels in from each edge, columns 2 and 29 of a 32 wide
            // frame, clear of any blending at the border or in the middle.
            seen_.push_back({f.sequence, f.width, f.height, at(f.width / 2, f.height / 2),
                             at(2, f.height / 2), at(f.width - 3, f.height / 2)});
        };
    }

    void renderClear(glm::vec4 colour) {
        DrawList list;
        list.screenClear = colour;
        renderer_->render(list);
    }

    GpuContext* context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::vector<Seen> seen_;
};

TEST_F(AsyncReadbackTest, EveryFrameArrivesInOrderWithItsOwnPixels) {
    // Five frames through a ring of three, so slots have to be reused while the order is kept.
    AsyncReadback capture(*renderer_, {64, 64}, PixelFormat::RGBA32, recorder(), 3);
    const std::vector<glm::ivec3> colours{
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
    for (const glm::ivec3& c : colours) {
        renderClear(glm::vec4(glm::vec3(c) / 255.0f, 1));
        ASSERT_TRUE(capture.capture());
        // Whether a frame is ready at this point depends on the GPU, so the result is not checked.
        capture.poll();
    }
    capture.finish();
    EXPECT_EQ(capture.pending(), 0);
    ASSERT_EQ(seen_.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(seen_[i].sequence, i);
        EXPECT_TRUE(test::near(seen_[i].centre, colours[i])) << "frame " << i;
    }
}

TEST_F(AsyncReadbackTest, ScaledCaptureOfARectangleInRgb) {
    DrawList list;
    UiImage left;
    left.position = {0, 0};
    left.pivot = {0, 0};
    left.size = {32, 64};
    left.color = {1, 0, 0, 1};
    UiImage right = left;
    right.position = {32, 0};
    right.color = {0, 0, 1, 1};
    list.ui = {left, right};
    renderer_->render(list);
    AsyncReadback capture(*renderer_, {32, 32}, PixelFormat::RGB24, recorder(), 2);
    ASSERT_TRUE(capture.capture());
    // finish() returns how many frames it delivered; nothing polled before it, so the single
    // capture is counted here.
    EXPECT_EQ(capture.finish(), 1);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].width, 32);
    EXPECT_EQ(seen_[0].height, 32);
    EXPECT_TRUE(test::near(seen_[0].left, {255, 0, 0}));
    EXPECT_TRUE(test::near(seen_[0].right, {0, 0, 255}));

    // Only the right half of the frame, scaled up to the output size.
    seen_.clear();
    // The rectangle is x, y, width, height in frame pixels. Columns 32 to 63 are all blue, so the
    // left sample, red in the whole frame, must now be blue too.
    ASSERT_TRUE(capture.capture({32, 0, 32, 64}));
    capture.finish();
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(test::near(seen_[0].left, {0, 0, 255}));
}

TEST_F(AsyncReadbackTest, AFullRingDeliversTheOldestBeforeReusingIt) {
    AsyncReadback capture(*renderer_, {64, 64}, PixelFormat::RGBA32, recorder(), 2);
    renderClear({1, 0, 0, 1});
    capture.capture();
    renderClear({0, 1, 0, 1});
    capture.capture();
    EXPECT_LE(capture.pending(), 2);
    renderClear({0, 0, 1, 1});
    capture.capture(); // at most two in flight: the first frame must be out by now
    // At least one, not exactly one: the ring may deliver more than the frame it has to make room
    // for.
    ASSERT_GE(seen_.size(), 1u);
    EXPECT_TRUE(test::near(seen_[0].centre, {255, 0, 0}));
    EXPECT_LE(capture.pending(), 2);
    capture.finish();
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_TRUE(test::near(seen_[1].centre, {0, 255, 0}));
    EXPECT_TRUE(test::near(seen_[2].centre, {0, 0, 255}));
}

TEST_F(AsyncReadbackTest, AThrowingHandlerLeavesTheRingUsable) {
    int calls = 0;
    AsyncReadback capture(*renderer_, {8, 8}, PixelFormat::RGBA32, [&](const CapturedFrame&) {
        // Only the first call throws, so the second capture shows whether the ring still delivers.
        if (++calls == 1) throw std::runtime_error("encoder failed");
    });
    renderClear({1, 0, 0, 1});
    capture.capture();
    EXPECT_THROW(capture.finish(), std::runtime_error);
    // The frame whose handler threw counts as dealt with: it is neither left pending nor delivered
    // again, which is why calls ends at 2.
    EXPECT_EQ(capture.pending(), 0);
    capture.capture();
    EXPECT_EQ(capture.finish(), 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(AsyncReadbackTest, SourceOutsideTheFrameIsRefused) {
    AsyncReadback capture(*renderer_, {16, 16}, PixelFormat::RGBA32, recorder());
    renderClear({1, 0, 0, 1});
    // Has to exist before the refused capture, whose message it collects.
    LogCapture log;
    // The rectangle would end at column 60 + 16 = 76 of 64. A bad source is logged and returns
    // false, while a bad output size, below, throws from the constructor.
    EXPECT_FALSE(capture.capture({60, 0, 16, 16}));
    EXPECT_TRUE(log.contains("async read-back: source (60, 0, 16, 16) is not inside the 64x64 frame"));
    EXPECT_EQ(capture.pending(), 0);
    EXPECT_THROW(AsyncReadback(*renderer_, {0, 10}, PixelFormat::RGBA32, recorder()), std::invalid_argument);
}

} // namespace
} // namespace engine
