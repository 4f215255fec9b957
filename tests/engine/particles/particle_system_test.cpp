// The particle system in a running runtime: how many particles it emits, how they move and age,
// and how showing, hiding, stop and play change it.

#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/particles/particle_system.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using namespace engine;

// Shared fixture: a plain runtime with the particle types registered and time under the test's
// control. Each test builds its effect with make(), lets time pass with seconds(), then reads the
// system's counters and particles.
class Particles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed 0.02 s per frame cuts the link to the wall clock, so a frame count stands for an
        // exact span of time; seconds() divides by the same 0.02, and the two must change
        // together.
        rt.clock().useFixedFrameTime(0.02f);
        registerParticleTypes(rt.types());
    }

    /// A system on a hidden object, configured by `setUp`, then shown.
    ParticleSystem& make(const std::function<void(ParticleSystem&)>& setUp) {
        auto& o = rt.scene().createObject("Effect");
        // Showing is what starts a cycle, so the object is hidden before the component exists.
        // Otherwise the first burst and rate could come from defaults instead of the values
        // `setUp` writes.
        o.setActive(false);
        auto& ps = o.addComponent<ParticleSystem>();
        setUp(ps);
        o.setActive(true);
        return ps;
    }

    // Adding 0.5 before the cast rounds to the nearest frame. 1.1 / 0.02 may come out a hair under
    // 55, and plain truncation would then lose a frame.
    void seconds(double s) { rt.frames(static_cast<int>(s / 0.02 + 0.5)); }

    Runtime rt;
};

TEST_F(Particles, EmitsItsRateAndBurstPerCycle) {
    struct Case {
        const char* what;
        float rate;
        int burst;
        bool looping;
        float duration;
        // Seconds to run before counting. With a cycle of 0.5 s and 1.1 s run, cycles start at 0,
        // 0.5 and 1.0, giving 3 bursts of 4 = 12. Without looping, 20 per second stops after 0.5
        // s, so 10 come out although 2 s pass.
        double after;
        int emitted;
    } cases[] = {
        {"rate only", 10, 0, true, 5, 1.0, 10},
        {"burst and rate", 10, 5, true, 5, 1.0, 15},
        {"a new burst each cycle", 0, 4, true, 0.5, 1.1, 12},
        {"one cycle only", 20, 0, false, 0.5, 2.0, 10},
    };
    for (const Case& c : cases) {
        auto& ps = make([&](ParticleSystem& p) {
            p.emissionRate = c.rate;
            p.burst = c.burst;
            p.looping = c.looping;
            p.duration = c.duration;
            // Longer than the longest case (2 s), so no particle ages out and the live count must
            // equal the emitted count.
            p.startLifetime = 10;
        });
        seconds(c.after);
        EXPECT_EQ(ps.emittedCount(), c.emitted) << c.what;
        EXPECT_EQ(ps.particleCount(), c.emitted) << c.what;
        rt.destroy(ps.object());
        rt.frame();
    }
}

TEST_F(Particles, ParticlesAgeOutAndAOneCycleSystemEnds) {
    auto& ps = make([](ParticleSystem& p) {
        p.emissionRate = 10;
        p.looping = false;
        p.duration = 1;
        p.startLifetime = 0.5f;
    });
    // Particles live 0.5 s at 10 per second, so about 5 are alive at once. The tolerance of 1
    // covers a particle being born or dying right on the frame that is checked.
    seconds(0.8);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_NEAR(ps.particleCount(), 5, 1) << "half a second's worth is alive";
    for (const Particle& p : ps.particles())
        EXPECT_LT(p.age, p.lifetime);
    // Now at 1.1 s: emission ended at 1.0, but particles born just before that live until about
    // 1.5. Playing therefore outlasts emitting, and both end by 1.6 s.
    seconds(0.3);
    EXPECT_FALSE(ps.isEmitting()) << "past its duration";
    EXPECT_TRUE(ps.isPlaying()) << "the last particles still live";
    seconds(0.5);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(Particles, ShowingRestartsAndHidingClears) {
    auto& ps = make([](ParticleSystem& p) {
        p.burst = 3;
        p.emissionRate = 10;
        p.startLifetime = 10;
    });
    seconds(1);
    EXPECT_EQ(ps.particleCount(), 13);
    ps.object().setActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    ps.object().setActive(true);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.time(), 0);
    // No frame has run since the object was shown, so the burst comes out during showing itself.
    EXPECT_EQ(ps.particleCount(), 3) << "the burst of the new cycle";
    seconds(0.5);
    // 3 from the burst plus 10 · 0.5 from the rate: showing starts the count again instead of
    // adding to the earlier 13.
    EXPECT_EQ(ps.emittedCount(), 8);

    // The flag matters at the moment of showing, so it is changed first and the object then hidden
    // and shown again.
    ps.playOnAwake = false;
    ps.object().setActive(false);
    ps.object().setActive(true);
    seconds(0.5);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, StopLetsParticlesPlayOutAndPlayGoesOn) {
    auto& ps = make([](ParticleSystem& p) {
        p.emissionRate = 10;
        p.startLifetime = 0.5f;
    });
    seconds(1);
    ps.stop();
    const auto emitted = ps.emittedCount();
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    // Longer than the 0.5 s lifetime, so the particles alive at stop() have all run out by the
    // check.
    seconds(0.6);
    EXPECT_EQ(ps.emittedCount(), emitted);
    EXPECT_FALSE(ps.isPlaying());
    ps.play();
    seconds(1);
    // play() after stop() keeps the old total and adds one second's worth to it, unlike showing,
    // which starts the count at zero.
    EXPECT_EQ(ps.emittedCount(), emitted + 10);
    ps.clear();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isEmitting()) << "clear empties but does not stop";
}

TEST_F(Particles, ParticlesLeaveAlongTheForwardAxisAndFall) {
    auto& ps = make([](ParticleSystem& p) {
        p.emissionRate = 0;
        p.burst = 20;
        p.coneAngle = 0;
        p.startSpeed = 2;
        p.transform().setLocalPosition({1, 2, 3});
        // A quarter turn about y takes the forward axis from +z to +x. With no cone spread, a
        // speed of 2 for 0.5 s covers 1 unit, so the particles should be at (2, 2, 3).
        p.transform().setLocalRotation(glm::quat(glm::vec3(0, glm::radians(90.0f), 0)));
    });
    const glm::vec3 forward = ps.transform().forward();
    seconds(0.5);
    // An assertion, because the loop below would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(ps.particleCount(), 20);
    for (const Particle& p : ps.particles()) {
        EXPECT_NEAR(glm::distance(p.position, glm::vec3(1, 2, 3) + forward * 1.0f), 0, 1e-3);
        EXPECT_EQ(p.color, glm::vec4(1));
    }

    auto& wide = make([](ParticleSystem& p) {
        p.emissionRate = 0;
        p.burst = 200;
        p.coneAngle = 30;
        p.gravity = 1;
        p.startSpeed = 1;
    });
    seconds(0.2);
    float lowest = 1;
    for (const Particle& p : wide.particles()) {
        // Gravity has taken 9.81 · 0.2 off the vertical speed by now. Adding it back recovers the
        // launch direction, which must lie within 30 degrees of +z, so its z is at least cos 30° ≈
        // 0.866.
        const glm::vec3 dir = glm::normalize(p.velocity + glm::vec3(0, 9.81f * 0.2f, 0));
        EXPECT_GE(dir.z, std::cos(glm::radians(30.0f)) - 1e-3f) << "inside the cone";
        lowest = std::min(lowest, p.velocity.y);
    }
    // Falling alone gives about -1.96, and a launch at speed 1 inside the cone adds at most 0.5 up
    // or down. One particle launched with less than 0.46 upwards is enough to pass.
    EXPECT_LT(lowest, -1.5f) << "gravity pulls them down";
}

TEST_F(Particles, SceneFileConfiguresItAndTheCapHolds) {
    const Json doc = Json::parse(R"({"name": "s", "objects": [{"name": "Sparks", "components": [
        {"type": "ParticleSystem", "emissionRate": 100, "maxParticles": 7, "startColor": [1, 0, 0, 1],
         "startSize": 0.25}]}]})");
    rt.activateScene(SceneFile::fromJson(rt, doc, "s"));
    auto* ps = rt.find("Sparks")->getComponent<ParticleSystem>();
    seconds(1);
    // The rate would give 100 particles in this second; maxParticles holds the live count at 7.
    EXPECT_EQ(ps->particleCount(), 7);
    EXPECT_EQ(ps->particles().front().color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(ps->particles().front().size, 0.25f);

    // Frames still run at time scale 0, so seconds() goes through its 25 frames, yet the age must
    // stay exactly the same.
    rt.clock().setTimeScale(0);
    const float age = ps->particles().front().age;
    seconds(0.5);
    EXPECT_EQ(ps->particles().front().age, age) << "paused time stops the effect";
}

} // namespace
