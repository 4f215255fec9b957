/*
 * Loads a scene from JSON for the character tests and drives it by whole frames. The constructor
 * creates the host from fixed options, activates the parsed scene and runs one frame, so a test's
 * first check sees components that have already been through a frame. Objects are then looked up
 * by path, and clicks are fed in as pointer input with frames run between. The controller text
 * built at the end is meant to be pasted into such a scene as an Animator's controller.
 */
#include "character_world.h"

#include "engine/core/scene_file.h"

#include <stdexcept>

namespace characters_test {

namespace {
vestro::HostOptions options() {
    vestro::HostOptions o;
    o.rendering = vestro::HostOptions::Rendering::Components;
    o.screen = glm::ivec2(1080, 1920);
    o.frameTime = 0.02f;
    o.tracking = false;
    o.media = false;
    return o;
}
} // namespace

CharacterWorld::CharacterWorld(const std::string& objects) : host(options()), rt(host.runtime()) {
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"objects": [)" + objects + "]}"),
                                                 "characters"));
    rt.frame();
}

engine::SceneObject& CharacterWorld::obj(const std::string& path) const {
    auto* o = rt.find(path, true);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

void CharacterWorld::clickGui(float x, float y) {
    // GUI y counts down from the top and pointer y counts up from the bottom: GUI 1632 becomes
    // 1920 - 1632 = 288.
    const glm::vec2 p{x, 1920.0f - y};
    rt.input().pointerMove(p);
    rt.input().pointerPress(p);
    rt.frame();
    rt.input().pointerRelease();
    rt.frame();
}

engine::TexturePtr texture(const std::string& name) {
    auto t = std::make_shared<engine::Texture2D>(1, 1, engine::PixelFormat::RGBA32);
    t->name = name;
    return t;
}

std::string controllerJson(const std::string& layer, std::initializer_list<std::string> states,
                           std::initializer_list<std::string> bools,
                           std::initializer_list<std::string> triggers) {
    std::string params, list, transitions;
    for (const auto& s : states) {
        if (!params.empty()) params += ",";
        params += R"({"name": ")" + s + R"(", "type": "trigger"})";
        if (!list.empty()) list += ",", transitions += ",";
        list += R"({"name": ")" + s + R"("})";
        transitions +=
            R"({"from": "*", "to": ")" + s + R"(", "conditions": [{"parameter": ")" + s + R"("}]})";
    }
    // These entries start with a comma, so the parameter list must already hold at least one
    // state's trigger for the JSON to parse.
    for (const auto& b : bools)
        params += R"(,{"name": ")" + b + R"(", "type": "bool"})";
    for (const auto& t : triggers)
        params += R"(,{"name": ")" + t + R"(", "type": "trigger"})";
    return R"({"name": "c", "parameters": [)" + params + R"(], "layers": [{"name": ")" + layer +
           R"(", "states": [)" + list + R"(], "transitions": [)" + transitions + "]}]}";
}

} // namespace characters_test
