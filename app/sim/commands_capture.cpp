// Capture: pictures of the screen as the app draws it.

#include "app/sim/scenario_command.h"

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/render/camera_background.h"
#include "engine/render/render_system.h"

#include <cmath>
#include <fstream>

namespace vestro {

namespace {

void writePng(const engine::Texture2D& picture, const std::string& file) {
    std::vector<std::uint8_t> png = engine::encodePng(picture);
    std::ofstream out(file, std::ios::binary);
    // An empty result from the encoder fails the line just as a failed write does.
    if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size())))
        throw ScriptError("could not write the capture to '" + file + "'");
}

void capture(ScenarioLine& l) {
    // Rendering starts with the first capture, so scripts that never look stay fast.
    engine::RenderSystem& render = engine::installRender(l.runtime());
    // Draws before reading, so the picture shows the changes made by the script lines before this
    // one and not the last frame drawn.
    render.renderNow(l.runtime());
    const glm::ivec2 size = render.renderer().frameSize();
    engine::TexturePtr shot = render.renderer().readPixels({0, 0, size.x, size.y});
    const std::string file = l.path(scriptText(l.arg(0)));
    if (!shot) throw ScriptError("could not read the screen for '" + file + "'");
    // The null check above has to come first, as shot is dereferenced here.
    writePng(*shot, file);
    engine::Log::write("capture: " + file + " (" + std::to_string(size.x) + "x" + std::to_string(size.y) +
                       ")");
}

// Unlike the other two commands, this neither installs the renderer nor draws: it takes the
// camera's picture straight from the background source.
void captureCamera(ScenarioLine& l) {
    auto* source = engine::cameraBackgroundSource(l.runtime());
    // A placeholder for latestPicture to fill; its size is logged only afterwards, so the log
    // shows the real one.
    engine::Texture2D picture(1, 1, engine::PixelFormat::RGB24);
    if (!source || !source->latestPicture(picture)) throw ScriptError("the camera has filmed nothing yet");
    const std::string file = l.path(scriptText(l.arg(0)));
    writePng(picture, file);
    engine::Log::write("capture-camera: " + file + " (" + std::to_string(picture.width()) + "x" +
                       std::to_string(picture.height()) + ")");
}

void expectPixel(ScenarioLine& l) {
    engine::RenderSystem& render = engine::installRender(l.runtime());
    render.renderNow(l.runtime());
    // Fractions are cut off toward zero, so 10.9 reads column 10.
    const int x = static_cast<int>(scriptNumber(l.arg(0))), y = static_cast<int>(scriptNumber(l.arg(1)));
    // Reads a block of one pixel, which is why the colour is then found at (0, 0) and not at (x,
    // y).
    engine::TexturePtr shot = render.renderer().readPixels({x, y, 1, 1});
    if (!shot) throw ScriptError("no pixel at " + l.arg(0) + ", " + l.arg(1));
    const std::uint8_t* p = shot->at(0, 0);
    const float tolerance = scriptNumber(l.arg(5));
    for (int c = 0; c < 3; ++c) {
        // The limit itself passes: with 200 wanted and a tolerance of 3, 203 is accepted and 204
        // is not. The first channel that is off ends the check, but the message gives all three so
        // the script can be corrected in one go.
        if (std::abs(float(p[c]) - scriptNumber(l.arg(2 + std::size_t(c)))) > tolerance)
            throw ScriptError("the pixel at " + l.arg(0) + ", " + l.arg(1) + " is " + std::to_string(p[0]) +
                              " " + std::to_string(p[1]) + " " + std::to_string(p[2]));
    }
}

// The two numbers in each row are the fewest and the most arguments, so the functions above can
// use their fixed indexes without checking argCount().
const ScenarioCommand commands[] = {
    {"capture", "FILE.png",
     "draws the scene and the UI as they are now (headless, at the screen size) and writes the picture as "
     "PNG; rendering starts with the first capture, so scripts without one run without a GPU context",
     1, 1, capture},
    {"capture-camera", "FILE.png",
     "writes what the camera films now (the AR view's background picture, before the scene is drawn on it) "
     "as PNG",
     1, 1, captureCamera},
    {"expect-pixel", "X Y R G B TOLERANCE",
     "draws the screen as it is now; passes when the pixel at X Y (origin bottom left) has that colour "
     "(0..255), "
     "each channel within the tolerance",
     6, 6, expectPixel},
};

} // namespace

// The span points into the static table, so it stays valid for the whole run.
std::span<const ScenarioCommand> captureCommands() {
    return commands;
}

} // namespace vestro
