/*
 * Checks how input reported between frames becomes the state that game code reads during a frame.
 * Each test feeds touches, keys, mouse or text into an Input, calls beginFrame to take them in,
 * and then reads phases and flags that hold until the next beginFrame. The last test covers the
 * random generator instead: its ranges, and equal sequences from equal seeds.
 */
#include "engine/core/input.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Follows one finger through its whole life. With no new event, Began turns into Stationary on the
// next frame, and an ended touch stays listed for one frame before it disappears.
TEST(InputTest, TouchPhasesAcrossFrames) {
    Input in;
    in.touchBegin(3, {10, 10});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).fingerId, 3);
    EXPECT_TRUE(in.pointerWentDown());
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(in.pointerWentDown());
    EXPECT_TRUE(in.pointerHeld());
    in.touchMove(3, {15, 30});
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // The finger went from (10, 10) to (15, 30), which gives (5, 20).
    EXPECT_EQ(in.touch(0).deltaPosition, glm::vec2(5, 20));
    in.touchEnd(3);
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(in.pointerWentUp());
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

// Both events arrive before the same beginFrame. They are spread over two frames, so a quick tap
// is still seen going down and then coming up.
TEST(InputTest, TapWithinOneGapBeginsThenEnds) {
    Input in;
    in.touchBegin(0, {1, 1});
    in.touchEnd(0);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTest, TwoFingersAndKeys) {
    Input in;
    in.touchBegin(0, {0, 0});
    in.touchBegin(1, {5, 5});
    in.keyPress(Key::Escape);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_TRUE(in.keyWentDown(Key::Escape));
    EXPECT_TRUE(in.keyHeld(Key::Escape));
    // Down and up each last one frame, while held is already false in the frame that reports the
    // up.
    in.keyRelease(Key::Escape);
    in.beginFrame();
    EXPECT_FALSE(in.keyWentDown(Key::Escape));
    EXPECT_TRUE(in.keyWentUp(Key::Escape));
    EXPECT_FALSE(in.keyHeld(Key::Escape));
    EXPECT_EQ(keyFromName("space"), Key::Space);
    // An unknown name gives an empty optional, not some default key.
    EXPECT_EQ(keyFromName("nope"), std::nullopt);
}

TEST(InputTest, MousePressIsThePrimaryPointer) {
    Input in;
    in.pointerPress({100, 200});
    in.beginFrame();
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(100, 200));
    in.pointerRelease();
    in.beginFrame();
    EXPECT_TRUE(in.pointerWentUp());
    EXPECT_FALSE(in.pointerHeld());
}

TEST(InputTest, TypedTextLastsOneFrameAndATextBoxTakesTheTypingKeys) {
    Input in;
    in.typeText("Hi ");
    // The second piece ends in a two-byte UTF-8 character; pieces typed before one beginFrame are
    // joined in order, byte for byte.
    in.typeText("r\xc3\xa9");
    in.beginFrame();
    EXPECT_EQ(in.typedText(), "Hi r\xc3\xa9");
    in.beginFrame();
    EXPECT_EQ(in.typedText(), "");

    // Without a text box, R is a key (the desktop turning aid); with one, it is only text, while
    // Return and Backspace stay keys.
    in.keyPress(Key::R);
    in.beginFrame();
    EXPECT_TRUE(in.keyHeld(Key::R));
    in.keyRelease(Key::R);
    in.beginFrame();
    // R was released and that release taken in by a frame first, so the presses below start from a
    // clean key state.
    in.startTextInput();
    for (Key k : {Key::R, Key::S, Key::Space, Key::Return, Key::Backspace})
        in.keyPress(k);
    in.typeText("rs ");
    in.beginFrame();
    EXPECT_EQ(in.typedText(), "rs ");
    EXPECT_FALSE(in.keyWentDown(Key::R));
    EXPECT_FALSE(in.keyHeld(Key::S));
    EXPECT_FALSE(in.keyWentDown(Key::Space));
    EXPECT_TRUE(in.keyWentDown(Key::Return));
    EXPECT_TRUE(in.keyWentDown(Key::Backspace));
    // These releases belong to presses that were taken as text.
    for (Key k : {Key::R, Key::S, Key::Space})
        in.keyRelease(k);
    in.beginFrame();
    EXPECT_FALSE(in.keyWentUp(Key::R)); // no up for a press that never went down

    // Escape closes the typing, as a phone's back key closes its keyboard, and reaches nobody.
    in.keyPress(Key::Escape);
    in.beginFrame();
    EXPECT_FALSE(in.textInputActive());
    EXPECT_FALSE(in.keyWentDown(Key::Escape));
    in.keyRelease(Key::Escape);
    in.beginFrame();
    // With the typing closed and the key released, the same key counts as an ordinary press again.
    in.keyPress(Key::Escape);
    in.beginFrame();
    EXPECT_TRUE(in.keyWentDown(Key::Escape));
}

// Both generators must be asked for the same values in the same order, or their sequences drift
// apart and the comparison in the loop fails.
TEST(RandomTest, RangesAndDeterminism) {
    Random a(42), b(42);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.range(3, 7);
        EXPECT_EQ(v, b.range(3, 7));
        EXPECT_GE(v, 3);
        EXPECT_LT(v, 7) << "the integer range excludes its max";
        sawMin |= v == 3;
        sawMaxMinusOne |= v == 6;
        float f = a.range(-1.0f, 1.0f);
        // The result is dropped; the draw only keeps b level with a.
        b.range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // With the values 3 to 6 possible, 2000 draws are plenty to meet both ends.
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty range returns its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
}

} // namespace
