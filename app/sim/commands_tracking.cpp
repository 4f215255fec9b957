// Tracking: prints coming into the camera's view and leaving it, scripted (at a pose, over a
// picture) or seen by the real recogniser in a camera made of pictures.

#include "app/sim/scenario_command.h"

#include "engine/core/transform.h"
#include "engine/image/image_codec.h"
#include "platform/ar_tracking.h"
#include "platform/file_system.h"
#include "platform/image_targets/camera_tracking.h"

#include <filesystem>
#include <sstream>

namespace vestro {

namespace {

engine::ScriptedTracking& scripted(ScenarioLine& l) {
    auto* script = engine::scriptedTracking(l.runtime());
    if (!script) throw ScriptError("tracking is not scripted in this run (a `camera` line swapped it out)");
    return *script;
}

// "at X Y Z YAW PITCH ROLL": metres in front of the camera (+x right, +y up, +z ahead) and degrees.
// All angles 0: the print faces the camera upright; pitch tips its top edge away (a print lying
// back towards a table), yaw turns it about the vertical, roll turns it in its own plane.
engine::TargetPose poseFrom(ScenarioLine& l, std::size_t first) {
    float v[6];
    for (std::size_t i = 0; i < 6; ++i)
        v[i] = scriptNumber(l.arg(first + i));
    if (v[2] <= 0)
        throw ScriptError("the print must be in front of the camera (z > 0), got z = " + l.arg(first + 2));
    // The print's own axes: x along its right edge, y out of the printed side, z towards its top edge.
    const glm::quat facing = engine::Transform::fromEuler({-90, 0, 0});
    const glm::quat turn = engine::Transform::fromEuler({v[4], v[3], v[5]});
    return {{v[0], v[1], v[2]}, turn * facing};
}

// The packaged picture and size of a target's print (StreamingAssets/VestroPlus/NAME.jpg, the
// size from Trackset/VestroPlus.xml), so that a print found at a pose shows in the camera picture.
void showPackagedPrint(ScenarioLine& l, engine::ScriptedTracking& script, const std::string& target) {
    if (script.knowsPrint(target)) return;
    const std::filesystem::path streaming = l.runtime().app().streamingAssetsPath;
    std::string content = target;
    if (auto at = content.find("_Unlocked"); at != std::string::npos) content.erase(at, 9);
    auto bytes = engine::FileSystem::readBytes((streaming / "VestroPlus" / (content + ".jpg")).string());
    auto list = engine::FileSystem::readText((streaming / "Trackset" / "VestroPlus.xml").string());
    if (!bytes || !list) return; // the content still shows, over a plain wall
    const std::string key = "<ImageTarget name=\"" + target + "\" size=\"";
    const auto at = list->find(key);
    auto picture = engine::decodeImage(*bytes);
    if (!picture || at == std::string::npos) return;
    std::istringstream size(list->substr(at + key.size(), 40));
    glm::vec2 metres{0};
    if (size >> metres.x >> metres.y) script.showPrint(target, picture.texture, metres);
}

void track(ScenarioLine& l) {
    const std::string& change = l.arg(0);
    const std::string target = scriptText(l.arg(1));
    if (change == "found") {
        if (l.argCount() == 2) return scripted(l).found(target);
        if (l.argCount() != 9 || l.arg(2) != "at") throw UsageError("");
        showPackagedPrint(l, scripted(l), target);
        scripted(l).found(target, poseFrom(l, 3));
    } else if (change == "lost") {
        if (l.argCount() != 2) throw UsageError("");
        scripted(l).lost(target);
    } else if (change == "picture") {
        const std::string file = l.path(target);
        auto bytes = engine::FileSystem::readBytes(file);
        if (!bytes) throw ScriptError("can't read the camera picture '" + file + "': " + bytes.error);
        auto picture = engine::decodeImage(*bytes);
        if (!picture) throw ScriptError("'" + file + "' is no picture: " + picture.error);
        scripted(l).setPicture(std::move(picture.texture));
    } else {
        throw ScriptError("unknown tracking change '" + change + "'");
    }
}

void camera(ScenarioLine& l) {
    engine::Runtime& rt = l.runtime();
    std::string source = scriptText(l.arg(0));
    // Picture sources name files: relative ones start from the script's folder like every path.
    if (auto colon = source.find(':'); colon != std::string::npos && source.compare(0, 5, "v4l2:") != 0)
        source = source.substr(0, colon + 1) + l.path(source.substr(colon + 1));
    const std::string dataset = (std::filesystem::path(rt.app().streamingAssetsPath) / "Trackset").string();
    std::string error;
    auto tracking = engine::CameraTracking::open(
        {dataset, source, l.argCount() > 1 ? scriptText(l.arg(1)) : "640x480@60"}, error);
    if (!tracking) throw ScriptError("camera: " + error);
    if (!tracking->running()) throw ScriptError("camera: can't watch '" + source + "' (the log says why)");
    engine::installTracking(rt, std::move(tracking));
}

const ScenarioCommand commands[] = {
    {"track", "found TARGET ; found TARGET at X Y Z YAW PITCH ROLL ; lost TARGET ; picture FILE",
     "scripted recognition: the print of that dataset target comes into view / leaves it (next frame); "
     "`at` places it in metres before the camera (+x right, +y up, +z ahead) turned by degrees (all 0: "
     "facing the camera upright; pitch tips its top away) and the camera films its packaged picture "
     "(`VestroPlus/` of the streaming folder) there; `picture` is what the camera films behind the prints",
     2, 9, track},
    {"camera", "SOURCE [INTRINSICS]",
     "the real recogniser from now on, on the packaged dataset (`Trackset/` of the streaming folder), "
     "watching `image:FILE`, `images:FOLDER`, `video:FILE` or `v4l2:/dev/videoN`; intrinsics `WxH@FOV` "
     "(default 640x480@60) or `WxH:fx,fy,cx,cy`",
     1, 2, camera},
};

} // namespace

std::span<const ScenarioCommand> trackingCommands() {
    return commands;
}

} // namespace vestro
