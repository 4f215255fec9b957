// A frame of each mini-game in its busiest moment, on the games' own test scenes, with the UI,
// physics, animation and audio subsystems and the render components (nothing drawn): the rocket
// shooter with 40 hazards kept coming while the ship fires, the race with its obstacles and three
// runners, a ball in flight, and the snowman duel hammered on. The goal is at most 2 ms of CPU
// (the "CPU" column) per frame at 60 fps on one core, with no heap allocation in steady play: the
// counters say how many allocations a frame made on average (`allocs`, every allocation of the main
// thread, see allocation_count.h) and in how many of the measured frames any was made (`alloc_frames`), and
// for the shooter how many hazards and shots were in play. Each game first plays the same way for a
// while (kWarmUpFrames, kLongWarmUpFrames): steady play is what comes after its pools have filled.

#include "app/host/host.h"
#include "bench/games/allocation_count.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "games/ball_throw/pingpong_movemnt.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "games/rocket_shooter/play_control_rocket.h"
#include "games/runner_race/mario_controller.h"
#include "games/runner_race/play_mario.h"
#include "games/snowman_duel/snowman_main_script.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kFrames = 600;        // ten seconds of play at 60 fps
constexpr int kWarmUpFrames = 3600; // a minute of the same play first: the pools fill up
// Ten minutes for the race and the duel: the race's obstacles come one every 2 s from five templates
// picked at random, and every copy made up front is first on the track (its collider then reaches
// the physics world) within them; the duel's texts keep the storage of the longest each has shown.
constexpr int kLongWarmUpFrames = 36000;

struct Game {
    explicit Game(const std::string& folder, const std::string& scene) {
        engine::Log::setStdout(false);
        vestro::HostOptions options;
        options.platform = engine::Platform::Android;
        options.screen = glm::ivec2(1080, 1920);
        options.frameTime = 1.0f / 60.0f;
        host = std::make_unique<vestro::Host>(std::move(options));
        rt().random().seed(11);
        rt().setSceneFolder(std::string(VESTRO_SOURCE_DIR) + "/tests/games/" + folder);
        rt().loadSceneNow(scene);
        rt().frame();
    }
    engine::Runtime& rt() { return host->runtime(); }
    template <class T> T& component(const char* path) {
        engine::SceneObject* o = rt().find(path);
        T* c = o ? o->getComponent<T>() : nullptr;
        if (!c) throw std::runtime_error(std::string("no ") + path);
        return *c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            rt().frame();
    }
    std::unique_ptr<vestro::Host> host;
};

/// Runs the warm-up frames, then the measured ones (`step(measured)` before each: the play the
/// benchmark drives, counted with the frame) and reports the allocations per measured frame and how
/// many of them allocated at all.
template <class Step>
void measure(benchmark::State& state, Game& game, Step step, int warmUp = kWarmUpFrames) {
    for (int i = 0; i < warmUp; ++i) {
        step(false);
        game.rt().frame();
    }
    long allocations = 0;
    long allocatingFrames = 0;
    for (auto _ : state) {
        const long before = bench::allocations();
        step(true);
        game.rt().frame();
        const long made = bench::allocations() - before;
        allocations += made;
        allocatingFrames += made > 0 ? 1 : 0;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["alloc_frames"] = benchmark::Counter(static_cast<double>(allocatingFrames));
}

/// Children active in the scene.
int inPlay(const engine::SceneObject& holder) {
    int n = 0;
    for (int i = 0; i < holder.childCount(); ++i)
        n += holder.child(i)->activeInScene() ? 1 : 0;
    return n;
}

/// The first child of that name active in the scene.
engine::SceneObject* activeChild(const engine::SceneObject& holder, const std::string& name) {
    for (int i = 0; i < holder.childCount(); ++i)
        if (holder.child(i)->activeInScene() && holder.child(i)->name() == name) return holder.child(i);
    return nullptr;
}

void BM_RocketFrame40Hazards(benchmark::State& state) {
    Game game("scenarios", "rocket");
    auto& controller =
        game.component<GameControlllerRocket>("Image Target/Anchor/Rockets_Wonder/Game/Game Controller");
    engine::SceneObject& spawned = *controller.object().child(0);
    controller.spawnWait = 1e9f; // the benchmark keeps the hazards coming itself
    // A round starts as a press on the prompt starts it. A ship that was hit comes back three frames
    // later with the hazards still in play (the game itself waits for a press on its prompt): by
    // then the copy put away is there to be taken again.
    auto startRound = [&] {
        controller.gameWaitPlay = false;
        controller.StartRound();
        controller.PlayGameRocket = true;
    };
    startRound();
    game.frames(2);
    double inPlayCount = 0, spawns = 0;
    int overFor = 0;
    measure(state, game, [&](bool measured) {
        if (!controller.PlayGameRocket && ++overFor > 3) {
            overFor = 0;
            startRound();
        }
        engine::SceneObject* ship = activeChild(spawned, "Player Ship");
        const int ships = ship ? 1 : 0;
        for (; inPlay(spawned) - ships < 40; spawns += measured ? 1 : 0) // copies put away do not count
            controller.SpawnHazard();
        if (auto* play = ship ? ship->getComponent<PlayControlRocket>() : nullptr) play->Shoot();
        inPlayCount += measured ? inPlay(spawned) - ships : 0;
    });
    state.counters["hazards"] = benchmark::Counter(inPlayCount / kFrames);
    state.counters["spawns"] = benchmark::Counter(spawns / kFrames);
}
BENCHMARK(BM_RocketFrame40Hazards)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_RaceFrameWithObstacles(benchmark::State& state) {
    Game game("scenarios", "race");
    auto& race = game.component<playMario>("Race Target/Race Holder/Race");
    race.slectplayer(1, {});
    race.playMarioRun();
    game.frames(1);
    auto& runner = game.component<marioController>("Player1");
    runner.GameTime = 100000; // the race runs on through the measured frames
    game.frames(4 * 60);      // the countdown, then the first obstacles
    engine::SceneObject* track = game.rt().find("Race Target/Race Holder/Race/Race Field/Track");
    int frame = 0;
    measure(
        state, game,
        [&](bool) {
            // A tap every 5 s: each one takes the runner 0.5 % of the way, so more would bring it to the
            // podium within the warm-up.
            if (++frame % 300 == 0) race.sprint();
        },
        kLongWarmUpFrames);
    state.counters["obstacles"] = track ? inPlay(*track) : -1;
    state.counters["progress"] = runner.timeCount;
}
BENCHMARK(BM_RaceFrameWithObstacles)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_BallFrameInFlight(benchmark::State& state) {
    Game game("ball_throw", "ball");
    auto& ball = game.component<pingpongMovemnt>("Ball_Throw");
    game.frames(70); // the opening
    ball.StartGame();
    game.frames(20);
    double inFlight = 0;
    measure(state, game, [&](bool measured) {
        if (!ball.throwing()) ball.getPower(); // the next throw as soon as the last one landed
        inFlight += measured && ball.throwing() ? 1 : 0;
    });
    state.counters["in_flight"] = inFlight / kFrames;
}
BENCHMARK(BM_BallFrameInFlight)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_DuelFrameHammered(benchmark::State& state) {
    Game game("snowman_duel", "snowman");
    auto& duel = game.component<SnowmanMainScript>("Game");
    game.rt().input().touchBegin(0, {540, 960});
    game.frames(1);
    game.rt().input().touchEnd(0);
    duel.countdownFunc();
    game.frames(3 * 60);
    int frame = 0;
    double duelling = 0;
    measure(
        state, game,
        [&](bool measured) {
            if (++frame % 4 == 0) duel.TapTap();
            if (!duel.fighterbool && !duel.mulai) duel.countdownFunc();
            duelling += measured && duel.fighterbool ? 1 : 0;
        },
        kLongWarmUpFrames);
    state.counters["duelling"] = duelling / kFrames;
}
BENCHMARK(BM_DuelFrameHammered)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
