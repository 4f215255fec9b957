// Frames and input: time goes on, touches, the pointer, keys and virtual axes.

#include "app/sim/scenario_command.h"

#include "engine/physics/shape_colliders.h"
#include "engine/render/camera_component.h"
#include "platform/virtual_input.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace vestro {

namespace {

// Serves both `frames` and `frame`; the table allows `frame` no words, so it falls to the default
// of 1.
void frames(ScenarioLine& l) {
    l.step(l.argCount() > 0 ? scriptInteger(l.arg(0)) : 1);
}

void seconds(ScenarioLine& l) {
    // Rounds up to whole frames. The small subtraction keeps rounding noise from adding one: at dt
    // 1/60, 0.5 s may divide to 30.000001, which would otherwise become 31 frames. 0.51 s gives
    // 30.6 and so 31 frames.
    l.step(static_cast<int>(std::ceil(scriptNumber(l.arg(0)) / l.state.dt - 1e-6)));
}

/// Work that runs on other threads (a scene read in the background) needs wall time: frames go on,
/// a millisecond apart, until the condition holds or the time is up.
template <class Met> void waitUntil(ScenarioLine& l, Met met, const std::string& failure) {
    // The limit is read from the second word, so this helper suits only commands of the form NAME
    // S.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(scriptNumber(l.arg(1)));
    // The condition is tested before the clock, so one that already holds runs no frame and
    // succeeds even with a limit of 0.
    while (!met()) {
        if (std::chrono::steady_clock::now() > until) throw ScriptError(failure);
        l.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void waitScene(ScenarioLine& l) {
    std::string name = scriptText(l.arg(0));
    // The scene's name is read anew on every pass, since a frame may replace the scene.
    waitUntil(
        l, [&] { return l.runtime().scene().name() == name; }, "scene '" + name + "' did not open in time");
}

void waitExists(ScenarioLine& l) {
    std::string name = scriptText(l.arg(0));
    waitUntil(
        l, [&] { return l.runtime().find(name, true) != nullptr; }, "no object '" + name + "' in time");
}

// Has its own loop instead of waitUntil because its limit is the third word and because it has a
// second way to fail: the object being destroyed. Unlike in waitExists, the object must already be
// there when the line starts.
void waitActive(ScenarioLine& l) {
    engine::SceneObject& o = l.object(scriptText(l.arg(0)));
    const bool wanted = scriptText(l.arg(1)) == "true";
    // Frames run by the loop may destroy the object. The Ref turns empty then, whereas the plain
    // reference `o` would dangle.
    engine::Ref<engine::SceneObject> ref(o);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(scriptNumber(l.arg(2)));
    // An empty ref keeps the loop going so that the next line can report the destruction; testing
    // it first also keeps ref-> from being used on nothing.
    while (!ref || ref->activeInScene() != wanted) {
        if (!ref) throw ScriptError("'" + scriptText(l.arg(0)) + "' was destroyed while waited for");
        if (std::chrono::steady_clock::now() > until)
            throw ScriptError("'" + scriptText(l.arg(0)) + "' did not become " +
                              (wanted ? "active" : "inactive") + " in time");
        l.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The number of frames run depends on the machine's speed, so scripts that need an exact count
// should use `frames` or `seconds`.
void pause(ScenarioLine& l) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(scriptNumber(l.arg(0)));
    while (std::chrono::steady_clock::now() < until) {
        l.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Reads X and Y from the words at `first` and after it. It checks the count itself because the
// table's minimum for `touch` and `pointer` covers their shortest form: `touch begin 0 100 200`
// has first = 2 and needs 4 words, while `touch end 0` has 2.
glm::vec2 point(ScenarioLine& l, std::size_t first) {
    l.need(first + 2);
    return {scriptNumber(l.arg(first)), scriptNumber(l.arg(first + 1))};
}

// Runs no frame itself, so several touch lines in a row, such as two fingers going down, reach the
// same frame.
void touch(ScenarioLine& l) {
    const std::string& action = l.arg(0);
    int id = scriptInteger(l.arg(1));
    auto& input = l.runtime().input();
    if (action == "begin")
        input.touchBegin(id, point(l, 2));
    else if (action == "move")
        input.touchMove(id, point(l, 2));
    else if (action == "end")
        input.touchEnd(id);
    else if (action == "cancel")
        input.touchCancel(id);
    else
        throw ScriptError("unknown touch action '" + action + "'");
}

// A frame runs between down and up so that the app sees the touch held once, and another after it
// so that the release is handled before the next script line.
void tap(ScenarioLine& l) {
    l.runtime().input().touchBegin(0, point(l, 0));
    l.step(1);
    l.runtime().input().touchEnd(0);
    l.step(1);
}

/// Where the main camera sees the object, in screen pixels (origin bottom left): the centre of its
/// collider, or its origin when it has none.
glm::vec2 onScreen(ScenarioLine& l, const std::string& word) {
    engine::SceneObject& o = l.object(scriptText(word));
    engine::Camera* camera = engine::Camera::main(l.runtime());
    if (!camera) throw ScriptError("no main camera to see '" + scriptText(word) + "' through");
    const auto* collider = o.getComponent<engine::ShapeCollider>();
    // The collider's centre is in the object's own space, so it goes through the object's
    // transform; the zero vector stands for the object's origin.
    const glm::vec3 centre = o.transform().transformPoint(collider ? collider->center() : glm::vec3(0));
    const glm::vec3 p = camera->worldToScreenPoint(centre);
    const glm::vec2 size = camera->screenSize();
    // Points behind the camera can still give plausible x and y, so depth is tested too; written
    // as !(z > 0), the test also refuses a NaN depth. The right and top edges lie outside: on a
    // screen 640 wide, x = 639.5 passes and x = 640 fails.
    if (!(p.z > 0) || p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y)
        throw ScriptError("'" + scriptText(word) + "' is not on the screen");
    return {p.x, p.y};
}

/// A tap where the object is seen, the touch's ray onto whatever is in front of that point; held for
/// S seconds when given.
void tapObject(ScenarioLine& l) {
    // onScreen runs before touchBegin, so when it throws no finger is left down.
    l.runtime().input().touchBegin(0, onScreen(l, l.arg(0)));
    l.step(1);
    // These frames come on top of the one just run: 0.5 s at dt 1/60 holds the finger for 1 + 30 =
    // 31 frames. The rounding is the same as in seconds().
    if (l.argCount() > 1) l.step(static_cast<int>(std::ceil(scriptNumber(l.arg(1)) / l.state.dt - 1e-6)));
    l.runtime().input().touchEnd(0);
    l.step(1);
}

// `up` takes no place, while `down` and `move` need three words in all, which point() checks. Like
// touch(), it leaves running the frame to a later line.
void pointer(ScenarioLine& l) {
    const std::string& action = l.arg(0);
    auto& input = l.runtime().input();
    if (action == "up")
        input.pointerRelease();
    else if (action == "down")
        input.pointerPress(point(l, 1));
    else if (action == "move")
        input.pointerMove(point(l, 1));
    else
        throw ScriptError("unknown pointer action '" + action + "'");
}

void key(ScenarioLine& l) {
    const std::string& action = l.arg(0);
    // The name is resolved before the action is looked at, so a wrong key is reported first and no
    // input changes.
    auto k = engine::keyFromName(l.arg(1));
    if (!k) throw ScriptError("unknown key '" + l.arg(1) + "'");
    auto& input = l.runtime().input();
    if (action == "down")
        input.keyPress(*k);
    else if (action == "up")
        input.keyRelease(*k);
    else if (action == "press") {
        // Down and up need a frame between them to be seen as separate states. `down` and `up`
        // alone run no frame, which lets a script hold several keys together.
        input.keyPress(*k);
        l.step(1);
        input.keyRelease(*k);
        l.step(1);
    } else
        throw ScriptError("unknown key action '" + action + "'");
}

/// Fingers 0 and 1 go down, move evenly over N frames from their first to their last places, and
/// go up; `at(t)` gives both places for t from 0 to 1.
template <class At> void twoFingers(ScenarioLine& l, int frameCount, At at) {
    // The frame count is the divisor below, so 0 must be refused before any finger goes down.
    if (frameCount < 1) throw ScriptError("the number of frames must be at least 1");
    auto& input = l.runtime().input();
    auto [a0, b0] = at(0.0f);
    // Both fingers get a frame at their first places before moving, so the gesture starts from a
    // known distance and angle. With the final frame after the release, the whole takes N + 2
    // frames.
    input.touchBegin(0, a0);
    input.touchBegin(1, b0);
    l.step(1);
    // Counting from 1 up to and including N makes the last step land exactly on t = 1. For N = 4,
    // t is 0.25, 0.5, 0.75 and 1.
    for (int i = 1; i <= frameCount; ++i) {
        auto [a, b] = at(static_cast<float>(i) / static_cast<float>(frameCount));
        input.touchMove(0, a);
        input.touchMove(1, b);
        l.step(1);
    }
    input.touchEnd(0);
    input.touchEnd(1);
    l.step(1);
}

// Each finger sits half the gap from the centre, finger 0 on the left when the gap is positive.
// About (400, 300) from 100 to 300, they start at x = 350 and 450 and end at x = 250 and 550, with
// y staying 300.
void pinch(ScenarioLine& l) {
    const glm::vec2 c = point(l, 0);
    const float from = scriptNumber(l.arg(2)), to = scriptNumber(l.arg(3));
    twoFingers(l, scriptInteger(l.arg(4)), [&](float t) {
        const glm::vec2 half{(from + (to - from) * t) / 2, 0};
        return std::pair{c - half, c + half};
    });
}

// The fingers stay on opposite ends of a diameter, finger 1 starting on the right. With radius 100
// and 90 degrees it goes from (x + 100, y) to (x, y + 100), which is upwards since y grows up;
// negative degrees turn clockwise.
void twist(ScenarioLine& l) {
    const glm::vec2 c = point(l, 0);
    const float radius = scriptNumber(l.arg(2)), degrees = scriptNumber(l.arg(3));
    twoFingers(l, scriptInteger(l.arg(4)), [&](float t) {
        // The divisor is the number of degrees in one radian, as cos and sin take radians.
        const float r = degrees * t / 57.29578f;
        const glm::vec2 d{radius * std::cos(r), radius * std::sin(r)};
        return std::pair{c - d, c + d};
    });
}

void type(ScenarioLine& l) {
    l.runtime().input().typeText(scriptText(l.argsFrom(0)));
}

// The axis is set through a static call rather than the runtime's input, and the value is passed
// on without a range check.
void axis(ScenarioLine& l) {
    engine::VirtualInput::setAxis(scriptText(l.arg(0)), scriptNumber(l.arg(1)));
}

// Handlers read their words without checking up to the minimum given here, so lowering a minimum
// means adding a check in the handler. Where a command has forms of different length, the minimum
// is that of the shortest.
const ScenarioCommand commands[] = {
    {"frames", "[N]", "runs N frames (default 1)", 0, 1, frames},
    {"frame", "", "runs one frame", 0, 0, frames},
    {"seconds", "S", "runs as many frames as S seconds take", 1, 1, seconds},
    {"wait-scene", "NAME S",
     "runs frames (1 ms of wall time apart) until the scene is the active one; fails after S seconds of wall "
     "time (for work on other threads, such as a scene loading in the background)",
     2, 2, waitScene},
    {"wait-exists", "OBJECT S", "the same, until the object exists", 2, 2, waitExists},
    {"wait-active", "OBJECT true|false S", "the same, until the object is (in)active in the scene", 3, 3,
     waitActive},
    {"pause", "S",
     "runs frames 1 ms of wall time apart for S seconds of wall time (work on other threads goes on)", 1, 1,
     pause},
    {"touch", "begin|move ID X Y ; end|cancel ID",
     "touches (pixels, origin bottom left); they take effect in the next frame", 2, 4, touch},
    {"tap", "X Y", "touch 0 goes down, one frame, goes up, one frame", 2, 2, tap},
    {"tap-object", "OBJECT [S]",
     "touch 0 goes down where the main camera sees the centre of the object's collider (or its origin), one "
     "frame (and S seconds more), goes up, one frame; fails when that point is off the screen",
     1, 2, tapObject},
    {"pinch", "X Y FROM TO N",
     "fingers 0 and 1 about (X, Y), FROM pixels apart side by side, move to TO apart over N frames, then go "
     "up",
     5, 5, pinch},
    {"twist", "X Y RADIUS DEGREES N",
     "fingers 0 and 1 on a circle of RADIUS about (X, Y) turn by DEGREES (counterclockwise) over N frames, "
     "then "
     "go up",
     5, 5, twist},
    {"pointer", "down|move X Y ; up", "the mouse as primary pointer", 1, 3, pointer},
    {"key", "down|up|press NAME",
     "Escape, R, S, Space, Return, Backspace, arrows; `press` = down, frame, up, frame", 2, 2, key},
    {"type", "\"TEXT\"", "the keyboard types the text (it shows in the next frame)", 1, -1, type},
    {"axis", "NAME VALUE", "a virtual axis (−1…1), as an on-screen joystick writes it", 2, 2, axis},
};

} // namespace

std::span<const ScenarioCommand> inputCommands() {
    return commands;
}

} // namespace vestro
