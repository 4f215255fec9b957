/*
 * Exercises a process-wide table of named axis values through static calls. A write creates the
 * axis if needed and stores a number held within -1 to 1, a read of an unknown name gives 0, and
 * registering adds a name at 0 until it is unregistered. Values can outlive a test, so the fixture
 * clears the table before and after each one.
 */
#include "platform/virtual_input.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::VirtualInput;

class VirtualInputTest : public ::testing::Test {
  protected:
    void SetUp() override { VirtualInput::reset(); }
    void TearDown() override { VirtualInput::reset(); }
};

TEST_F(VirtualInputTest, WrittenValuesAreClampedToTheUnitRange) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The cases share one axis, so each write has to replace the last. The NaN comes after -inf
    // has left -1 there: reading 0 shows that it is stored as zero, not ignored.
    const std::pair<float, float> cases[] = {
        {0.3f, 0.3f},   {-0.75f, -0.75f}, {1.0f, 1.0f},  {-1.0f, -1.0f},        {1.5f, 1.0f},
        {-2.0f, -1.0f}, {inf, 1.0f},      {-inf, -1.0f}, {std::nanf(""), 0.0f},
    };
    for (auto [written, read] : cases) {
        SCOPED_TRACE(written);
        VirtualInput::setAxis("Horizontal1", written);
        EXPECT_EQ(VirtualInput::axis("Horizontal1"), read);
    }
}

// Six bad writes must give two lines, one per axis. The clamping test also writes a NaN to
// Horizontal1, so when both run in one process, reset has to forget which axes were already
// reported.
TEST_F(VirtualInputTest, AValueThatIsNotANumberIsSaidOncePerAxis) {
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        VirtualInput::setAxis("Vertical2", std::nanf(""));
        VirtualInput::setAxis("Horizontal1", std::nanf(""));
    }
    VirtualInput::setAxis("Vertical2", 0.5f);
    EXPECT_EQ(VirtualInput::axis("Vertical2"), 0.5f) << "usable again";
    int vertical = 0, horizontal = 0;
    for (const auto& line : log.lines()) {
        vertical += line.find("\"Vertical2\"") != std::string::npos && line.find("not a number") != std::string::npos;
        horizontal += line.find("\"Horizontal1\"") != std::string::npos;
    }
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(horizontal, 1);
}

TEST_F(VirtualInputTest, AxesAreNamedAndUnknownOnesReadZero) {
    VirtualInput::setAxis("Horizontal1", 0.5f);
    VirtualInput::setAxis("Vertical1", -0.25f);
    EXPECT_EQ(VirtualInput::axis("Horizontal1"), 0.5f);
    EXPECT_EQ(VirtualInput::axis("Vertical1"), -0.25f);
    EXPECT_EQ(VirtualInput::axis("horizontal1"), 0.0f) << "names are case-sensitive";
    EXPECT_EQ(VirtualInput::axis("Vertical2"), 0.0f);
    // The read just above must not create the axis.
    EXPECT_FALSE(VirtualInput::axisExists("Vertical2"));
}

TEST_F(VirtualInputTest, RegisteringStartsAtZeroAndUnregisteringForgetsTheValue) {
    EXPECT_TRUE(VirtualInput::registerAxis("Horizontal"));
    EXPECT_TRUE(VirtualInput::axisExists("Horizontal"));
    EXPECT_EQ(VirtualInput::axis("Horizontal"), 0.0f);
    // -1 differs from the starting 0, so the checks below can tell a kept value from a fresh one.
    VirtualInput::setAxis("Horizontal", -1.0f);

    engine::LogCapture log;
    EXPECT_FALSE(VirtualInput::registerAxis("Horizontal"));
    EXPECT_TRUE(log.hasLine("Virtual input: an axis named \"Horizontal\" is already registered"));
    EXPECT_EQ(VirtualInput::axis("Horizontal"), -1.0f) << "a second registration keeps the value";

    VirtualInput::unregisterAxis("Horizontal");
    EXPECT_FALSE(VirtualInput::axisExists("Horizontal"));
    EXPECT_EQ(VirtualInput::axis("Horizontal"), 0.0f);
    VirtualInput::unregisterAxis("Horizontal"); // twice is harmless
}

TEST_F(VirtualInputTest, ResetRemovesEveryAxis) {
    // One axis comes from a write and the other from registration; reset must drop both.
    VirtualInput::setAxis("Horizontal1", 1.0f);
    VirtualInput::registerAxis("Vertical1");
    VirtualInput::reset();
    EXPECT_FALSE(VirtualInput::axisExists("Horizontal1"));
    EXPECT_FALSE(VirtualInput::axisExists("Vertical1"));
    EXPECT_EQ(VirtualInput::axis("Horizontal1"), 0.0f);
    EXPECT_TRUE(VirtualInput::registerAxis("Vertical1")) << "a reset axis can be registered again";
}

} // namespace
