// Tracking: prints coming into the camera's view and leaving it, scripted (at a pose, over a
// picture) or seen by the real recogniser in a camera made of pictures.

#include "app/sim/scenario_command.h"

#include "engine/core/transform.h"
#include "engine/image/image_codec.h"
#include "platform/ar_tracking.h"
#include "platform/file_system.h"
#include "platform/image_targets/camera_tracking.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <filesystem>
#include <optional>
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

// A print of the packaged dataset: its size in metres (right edge, top edge) and its picture's size
// in pixels, from Trackset/VestroPlus.xml of the streaming folder.
struct DatasetPrint {
    glm::vec2 metres{0};
    glm::vec2 pixels{0};
};

std::optional<DatasetPrint> datasetPrint(ScenarioLine& l, const std::string& target) {
    const std::filesystem::path streaming = l.runtime().app().streamingAssetsPath;
    auto list = engine::FileSystem::readText((streaming / "Trackset" / "VestroPlus.xml").string());
    if (!list) return std::nullopt;
    const std::string key = "<ImageTarget name=\"" + target + "\"";
    const auto at = list->find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::string entry = list->substr(at, list->find('>', at) - at);
    auto pair = [&](const std::string& attribute) {
        glm::vec2 v{0};
        const auto from = entry.find(" " + attribute + "=\"");
        if (from == std::string::npos) return v;
        std::istringstream in(entry.substr(from + attribute.size() + 3));
        in >> v.x >> v.y;
        return v;
    };
    DatasetPrint print{pair("size"), pair("imageSize")};
    if (print.metres.x <= 0 || print.metres.y <= 0) return std::nullopt;
    return print;
}

// The plane map (x, y) -> (x * scale.x + shift.x, y * scale.y + shift.y).
glm::mat3 scaleThenShift(glm::vec2 scale, glm::vec2 shift) {
    glm::mat3 m(1.0f); // glm is column-major: m[column][row]
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2] = glm::vec3(shift, 1.0f);
    return m;
}

// "homography H11 H12 H13 H21 H22 H23 H31 H32 H33", row by row: the plane map from the print's
// picture (pixels from its top-left corner, as big as the dataset's imageSize) to the camera's
// picture (pixels from its top-left corner), as a recogniser reports it. The pose follows from the
// camera's lens: H ~ K [r1 r2 t] A, where A takes the print's metres to its pixels.
engine::TargetPose poseFromHomography(ScenarioLine& l, std::size_t first, const DatasetPrint& print,
                                      const engine::CameraLens& lens) {
    glm::mat3 h; // glm is column-major: h[column][row]
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            h[column][row] = scriptNumber(l.arg(first + std::size_t(3 * row + column)));
    const glm::mat3 k = scaleThenShift(lens.focal, lens.principal);
    const glm::mat3 a = scaleThenShift(print.pixels / print.metres, print.pixels * 0.5f);
    // Columns: the print's right and down directions and its centre, in the camera's frame (x right,
    // y down, z ahead), all scaled by the homography's unknown factor.
    const glm::mat3 m = glm::inverse(k) * h * a;
    float scale = 2.0f / (glm::length(m[0]) + glm::length(m[1]));
    if (m[2].z < 0) scale = -scale;
    const glm::vec3 t = m[2] * scale;
    if (!std::isfinite(scale) || !(t.z > 0) || glm::length(glm::cross(m[0], m[1])) < 1e-12f)
        throw ScriptError("the homography does not put the print on a plane in front of the camera");
    const glm::vec3 right = glm::normalize(m[0]);
    const glm::vec3 down = glm::normalize(m[1] - glm::dot(right, m[1]) * right);
    const glm::vec3 into = glm::cross(right, down);
    // To ours (y up), and to the print's own axes: x its right edge, y out of the printed side,
    // z towards its top edge.
    const glm::vec3 yUp(1, -1, 1);
    const glm::mat3 axes(right * yUp, -into * yUp, -down * yUp);
    return {t * yUp, glm::normalize(glm::quat_cast(axes))};
}

// The packaged picture of a target's print (StreamingAssets/VestroPlus/NAME.jpg), so that a print
// found at a pose shows in the camera picture.
void showPackagedPrint(ScenarioLine& l, engine::ScriptedTracking& script, const std::string& target,
                       const std::optional<DatasetPrint>& print) {
    if (script.knowsPrint(target) || !print) return; // without it the content shows over a plain wall
    std::string content = target;
    if (auto at = content.find("_Unlocked"); at != std::string::npos) content.erase(at, 9);
    const std::filesystem::path streaming = l.runtime().app().streamingAssetsPath;
    auto bytes = engine::FileSystem::readBytes((streaming / "VestroPlus" / (content + ".jpg")).string());
    if (!bytes) return;
    auto picture = engine::decodeImage(*bytes);
    if (picture) script.showPrint(target, picture.texture, print->metres);
}

void trackFound(ScenarioLine& l, const std::string& target) {
    engine::ScriptedTracking& script = scripted(l);
    if (l.argCount() == 2) return script.found(target);
    const std::string& form = l.arg(2);
    if (!((form == "at" && l.argCount() == 9) || (form == "homography" && l.argCount() == 12)))
        throw UsageError("");
    const std::optional<DatasetPrint> print = datasetPrint(l, target);
    engine::TargetPose pose;
    if (form == "at") {
        pose = poseFrom(l, 3);
    } else {
        if (!print || print->pixels.x <= 0 || print->pixels.y <= 0)
            throw ScriptError("a homography needs the print's sizes: '" + target +
                              "' is not in Trackset/VestroPlus.xml of the streaming folder");
        pose = poseFromHomography(l, 3, *print, *script.lens());
    }
    showPackagedPrint(l, script, target, print);
    script.found(target, pose);
}

void track(ScenarioLine& l) {
    const std::string& change = l.arg(0);
    const std::string target = scriptText(l.arg(1));
    if (change == "found") {
        trackFound(l, target);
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
    {"track",
     "found TARGET ; found TARGET at X Y Z YAW PITCH ROLL ; found TARGET homography H11 H12 H13 H21 H22 H23 "
     "H31 H32 H33 ; lost TARGET ; picture FILE",
     "scripted recognition: the print of that dataset target comes into view / leaves it (next frame); "
     "`at` places it in metres before the camera (+x right, +y up, +z ahead) turned by degrees (all 0: "
     "facing the camera upright; pitch tips its top away); `homography` places it where that 3x3 map "
     "(row by row) takes its picture's pixels (from the top-left corner, the dataset's `imageSize`) into "
     "the 640x480 camera picture (60° across); either way the camera films its packaged picture "
     "(`VestroPlus/` of the streaming folder) there; `picture` is what the camera films behind the prints",
     2, 12, track},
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
