/*
 * Checks the sampling side of animation: curves that give single numbers, clips that bundle curves
 * with timed events, and transform tracks that give vectors and rotations. Most tests are tables
 * of times and expected results, small enough to recompute by hand. Clip time and event reporting
 * are tested apart from sampling, since they depend on the clip's length and on looping rather
 * than on its curves.
 */
#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_json.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

AnimationCurve curve(Interpolation interpolation, std::vector<Keyframe> keys) {
    AnimationCurve c;
    c.interpolation = interpolation;
    c.keys = std::move(keys);
    return c;
}

TEST(AnimationCurve, EvaluatesLinearStepAndClampsAtTheEnds) {
    // Two keys share time 1, which makes a jump: the value climbs towards 10 before it, is 20
    // exactly at it, and then falls to 0 at time 3, passing 10 at time 2.
    const auto linear = curve(Interpolation::Linear, {{0, 0}, {1, 10}, {1, 20}, {3, 0}});
    // The first key lies at 0.5, so time 0 tests that a step curve gives its first value before
    // any key is reached.
    const auto step = curve(Interpolation::Step, {{0.5f, 1}, {1, 2}, {2, 3}});
    struct Case {
        const AnimationCurve& c;
        float time;
        float expected;
    };
    const Case cases[] = {
        {linear, -1, 0}, {linear, 0, 0},   {linear, 0.25f, 2.5f}, {linear, 0.999f, 9.99f},
        {linear, 1, 20}, {linear, 2, 10},  {linear, 3, 0},        {linear, 9, 0},
        {step, 0, 1},    {step, 0.75f, 1}, {step, 1, 2},          {step, 1.99f, 2},
        {step, 2, 3},    {step, 50, 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.c.evaluate(c.time), c.expected, 1e-4) << "t=" << c.time;
}

// Covers three kinds of target: a plain property, a boolean on a nested path, and a custom float
// that needs a name besides its property.
const char* kPopClip = R"({
    "name": "pop", "length": 1,
    "curves": [
        {"path": "", "property": "scale.x", "keys": [[0, 1], [0.5, 2], [1, 1]]},
        {"path": "Star/Glow", "property": "active", "interpolation": "linear", "keys": [[0, false], [0.4, true]]},
        {"path": "Star", "property": "float", "name": "glow.amount", "keys": [[0, 0], [1, 4]]}
    ]
})";

TEST(AnimationClip, SamplesEveryCurveWithItsTarget) {
    auto clip = loadAnimationClip(nlohmann::json::parse(kPopClip), "test");
    struct Case {
        float time;
        float scale, active, glow;
    };
    // "active" steps even when the file asks for linear: a half-shown object does not exist.
    const Case cases[] = {{0, 1, 0, 0},          {0.25f, 1.5f, 0, 1}, {0.399f, 1.798f, 0, 1.596f},
                          {0.4f, 1.8f, 1, 1.6f}, {1, 1, 1, 4},        {7, 1, 1, 4}};
    // At 0.25 the scale is halfway from 1 to 2 and the glow is 4 * 0.25 = 1. The times 0.399 and
    // 0.4 sit on either side of the "active" switch, and 7 lies past the end, where the last
    // values hold.
    for (const auto& c : cases) {
        // A new vector for each time, so the size check counts one sample call only. The results
        // are then read by index, which relies on them coming out in the order of the clip's
        // curves.
        std::vector<AnimatedValue> out;
        clip->sample(c.time, out);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[0].target->path, "");
        EXPECT_EQ(out[0].target->property, ClipProperty::ScaleX);
        EXPECT_NEAR(out[0].value, c.scale, 1e-4) << "t=" << c.time;
        EXPECT_EQ(out[1].target->path, "Star/Glow");
        EXPECT_EQ(out[1].target->property, ClipProperty::Active);
        // Compared exactly, because any value between 0 and 1 would mean the curve had been
        // blended.
        EXPECT_EQ(out[1].value, c.active) << "t=" << c.time;
        EXPECT_EQ(out[2].target->name, "glow.amount");
        EXPECT_NEAR(out[2].value, c.glow, 1e-4) << "t=" << c.time;
    }
}

// No length is given. The last key is at 0.5 and the event at 0.8, so the later of the two sets
// the length; taking the keys alone would cut the event off.
TEST(AnimationClip, LengthDefaultsToTheLastKeyOrEvent) {
    auto clip = loadAnimationClip(nlohmann::json::parse(R"({"name": "c",
        "curves": [{"property": "position.y", "keys": [[0, 0], [0.5, 1]]}],
        "events": [{"time": 0.8, "function": "done"}]})"),
                                  "test");
    EXPECT_FLOAT_EQ(clip->length, 0.8f);
}

TEST(AnimationClip, ClipTimeWrapsWhenLoopingAndHoldsOtherwise) {
    AnimationClip clip;
    clip.length = 2;
    // 5.5 s is two passes of 2 s plus 1.5 s; without looping the time stops at the length.
    EXPECT_FLOAT_EQ(clip.clipTime(5.5, true), 1.5f);
    EXPECT_FLOAT_EQ(clip.clipTime(5.5, false), 2.0f);
    EXPECT_FLOAT_EQ(clip.clipTime(1.25, false), 1.25f);
    clip.length = 0; // a single-key clip never divides by zero
    EXPECT_FLOAT_EQ(clip.clipTime(3, true), 0.0f);
}

// Joins the names of the reported events, each followed by a space, so that one string comparison
// covers order, repeats and omissions. An empty string means nothing fired.
std::string passed(const AnimationClip& clip, double from, double to, bool includeFrom, bool loop) {
    std::vector<const AnimationEvent*> out;
    clip.eventsBetween(from, to, includeFrom, loop, out);
    std::string names;
    for (const auto* e : out)
        names += e->function + " ";
    return names;
}

TEST(AnimationClip, ReportsEachEventOncePerPass) {
    AnimationClip clip;
    clip.length = 1;
    // Events at both ends matter most: when looping, "end" of one pass and "start" of the next
    // fall on the same moment.
    clip.events = {{0, "start", {}}, {0.5f, "mid", {}}, {1, "end", {}}};
    struct Case {
        double from, to;
        bool includeFrom, loop;
        const char* expected;
    };
    // A step covers the times after its start up to and including its end; includeFrom adds the
    // start itself. Steps laid end to end therefore report an event on their shared border once.
    // From 0.2 to 2.6 the looping clip passes mid at 0.5, end and start at 1, mid at 1.5, end and
    // start at 2, and mid at 2.5.
    const Case cases[] = {
        {0, 0.1, true, false, "start "},       // the first step includes the start
        {0, 0.1, false, false, ""},            // later steps do not repeat it
        {0.1, 0.5, false, false, "mid "},      // an event exactly at the step's end fires
        {0.5, 0.9, false, false, ""},          // ... and not again in the next step
        {0.9, 3, false, false, "end "},        // once only without looping
        {0.9, 1.2, false, true, "end start "}, // the wrap: the end of one pass, the start of the next
        {0.2, 2.6, false, true, "mid end start mid end start mid "},
        {1.0, 1.4, false, true, ""}, // the wrap at exactly 1.0 was reported by the step ending there
    };
    for (const auto& c : cases)
        EXPECT_EQ(passed(clip, c.from, c.to, c.includeFrom, c.loop), c.expected)
            << c.from << " -> " << c.to << (c.loop ? " loop" : "");
}

TEST(AnimationClip, AHugeStepReportsOnlyTheLastLoops) {
    AnimationClip clip;
    clip.length = 0.1f;
    clip.loop = true;
    clip.events = {{0.05f, "tick", {}}};
    std::vector<const AnimationEvent*> out;
    // 1000 s of a 0.1 s clip is about 10000 passes with one event each, so the count shows the cap
    // on passes directly.
    clip.eventsBetween(0, 1000, true, true, out);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(AnimationClip::kMaxLoopsPerStep));
}

// The values an imported model's track takes, worked out by hand from glTF's sampler rules.
TEST(TransformTrack, MatchesTheGltfSamplerMathsAtChosenTimes) {
    // A quaternion holds the sine and cosine of half the angle: the 45 degree pair describes a 90
    // degree turn, the 22.5 degree pair a 45 degree one. The components are ordered x, y, z, w.
    const float s45 = std::sin(glm::radians(45.0f)), c45 = std::cos(glm::radians(45.0f));
    const float s22 = std::sin(glm::radians(22.5f)), c22 = std::cos(glm::radians(22.5f));
    auto track = [](TransformChannel channel, Interpolation interpolation, std::vector<float> times,
                    std::vector<glm::vec4> values) {
        TransformTrack t;
        t.channel = channel;
        t.interpolation = interpolation;
        t.times = std::move(times);
        t.values = std::move(values);
        return t;
    };
    const TransformTrack step =
        track(TransformChannel::Translation, Interpolation::Step, {0, 1}, {{0, 0, 0, 0}, {2, 0, 0, 0}});
    const TransformTrack linear =
        track(TransformChannel::Translation, Interpolation::Linear, {0, 1}, {{0, 0, 0, 0}, {2, 4, 0, 0}});
    // Identity to 90° about y; the second key written with the opposite sign (the same rotation).
    const TransformTrack turn =
        track(TransformChannel::Rotation, Interpolation::Linear, {0, 1}, {{0, 0, 0, 1}, {0, s45, 0, c45}});
    const TransformTrack flipped =
        track(TransformChannel::Rotation, Interpolation::Linear, {0, 1}, {{0, 0, 0, 1}, {0, -s45, 0, -c45}});
    // Hermite from 0 (out-tangent 2) to 1 (in-tangent 0) over 2 s: in-tangent, value, out-tangent per key.
    const TransformTrack cubic =
        track(TransformChannel::Translation, Interpolation::CubicSpline, {0, 2},
              {{0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}});
    // At the middle the two equal tangents cancel, leaving the average of the key values, about
    // (0, 0.354, 0, 0.854). Its length is about 0.92, so the check below fails if the result is
    // not normalised.
    const TransformTrack cubicTurn =
        track(TransformChannel::Rotation, Interpolation::CubicSpline, {0, 1},
              {{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, s45, 0, c45}, {0, 0, 0, 0}});
    struct Case {
        const char* what;
        const TransformTrack& track;
        float time;
        glm::vec4 expected;
    };
    // In the cubic cases tangents are scaled by the 2 s between keys. At the middle the
    // out-tangent adds 0.125 * 2 * 2 = 0.5 and the end value 0.5 * 1, making 1. A quarter in, it
    // is 0.140625 * 4 + 0.15625 = 0.71875.
    const Case cases[] = {
        {"step holds the key before", step, 0.99f, {0, 0, 0, 0}},
        {"step takes the key at its time", step, 1.0f, {2, 0, 0, 0}},
        {"before the first key", linear, -1.0f, {0, 0, 0, 0}},
        {"after the last key", linear, 7.0f, {2, 4, 0, 0}},
        {"linear a quarter in", linear, 0.25f, {0.5f, 1, 0, 0}},
        {"rotation halfway: 45 degrees", turn, 0.5f, {0, s22, 0, c22}},
        {"opposite sign: still the short way", flipped, 0.5f, {0, s22, 0, c22}},
        {"cubic spline at the middle", cubic, 1.0f, {1.0f, 0, 0, 0}},
        {"cubic spline a quarter in", cubic, 0.5f, {0.71875f, 0, 0, 0}},
        {"cubic spline at a key", cubic, 2.0f, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Rotations too must match in sign: the long way round would end up negated halfway.
        EXPECT_LT(glm::distance(c.track.evaluate(c.time), c.expected), 1e-5f) << c.what;
    }
    EXPECT_NEAR(glm::length(cubicTurn.evaluate(0.5f)), 1.0f, 1e-5f); // a cubic rotation comes out normalised
}

} // namespace
} // namespace engine
