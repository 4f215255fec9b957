// Capture: pictures of the screen as the app draws it.

#include "app/sim/scenario_command.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/render/render_system.h"

#include <fstream>

namespace vestro {

namespace {

void capture(ScenarioLine& l) {
    // Rendering starts with the first capture, so scripts that never look stay fast.
    engine::RenderSystem& render = engine::installRender(l.runtime());
    render.renderNow(l.runtime());
    const glm::ivec2 size = render.renderer().frameSize();
    engine::TexturePtr shot = render.renderer().readPixels({0, 0, size.x, size.y});
    std::vector<std::uint8_t> png = shot ? engine::encodePng(*shot) : std::vector<std::uint8_t>{};
    const std::string file = l.path(scriptText(l.arg(0)));
    std::ofstream out(file, std::ios::binary);
    if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size())))
        throw ScriptError("could not write the capture to '" + file + "'");
    engine::Log::write("capture: " + file + " (" + std::to_string(size.x) + "x" + std::to_string(size.y) + ")");
}

const ScenarioCommand commands[] = {
    {"capture", "FILE.png",
     "draws the scene and the UI as they are now (headless, at the screen size) and writes the picture as "
     "PNG; rendering starts with the first capture, so scripts without one run without a GPU context",
     1, 1, capture},
};

} // namespace

std::span<const ScenarioCommand> captureCommands() { return commands; }

} // namespace vestro
