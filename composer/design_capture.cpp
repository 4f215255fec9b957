/*
 * Saves the design as a picture and returns the composer to its empty state. The button functions
 * only start tasks. takeScreenShot strips the screen down to the design, waits for the end of the
 * frame, reads the pixels and then brings the interface back. The items are unpicked before the
 * wait but leave the shirt only after the read, so the picture still holds them. Optional
 * references may be null and are skipped.
 */
#include "composer/design_capture.h"

#include "composer/design_items.h"
#include "composer/typed_text.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "platform/engine.h"
#include "platform/gallery.h"

#include <cmath>
#include <ctime>

namespace composer {

glm::ivec2 captureSize(glm::vec2 area, glm::vec2 panel, glm::ivec2 screen) {
    // Written as !(x > 0) so that a NaN size is refused along with zero and negative ones, before
    // the division. On rounding: an area 5 wide in a panel 8 wide on 4 pixels is 2.5 and gives 2,
    // while an area 7 wide is 3.5 and gives 4.
    if (!(panel.x > 0) || !(panel.y > 0)) return {0, 0};
    // nearbyint rounds in the default mode: to nearest, halves to the even neighbour.
    return {static_cast<int>(std::nearbyint(area.x / panel.x * static_cast<float>(screen.x))),
            static_cast<int>(std::nearbyint(area.y / panel.y * static_cast<float>(screen.y)))};
}

std::string captureFileName() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The stamp takes 17 characters and a terminator, which fits the buffer. It is local time with
    // a resolution of one second.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    return std::string("Capture_") + stamp + ".png";
}

} // namespace composer

namespace {
void setShown(engine::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

/// Hides what the app draws over the screen that holds `area` (the notices and panels that come after
/// it under the top-level canvas, such as the offline notice), so that a capture shows the design
/// only. Returns what it hid.
std::vector<engine::Ref<engine::SceneObject>> hideOverlays(engine::Transform& area) {
    std::vector<engine::Ref<engine::SceneObject>> hidden;
    engine::Transform* screen = &area;
    // Climbs until `screen` is a direct child of the topmost transform. With canvas > composer >
    // panel > area it stops at composer, and `top` is the canvas. An area without a parent has no
    // siblings to hide.
    while (screen->parent() && screen->parent()->parent())
        screen = screen->parent();
    engine::Transform* top = screen->parent();
    if (!top) return hidden;
    for (int i = screen->object().siblingIndex() + 1; i < top->object().childCount(); ++i) {
        engine::SceneObject* over = top->object().child(i);
        // Only objects that were active are recorded, so restoring the list cannot show a notice
        // that was hidden before the capture.
        if (!over || !over->activeSelf()) continue;
        over->setActive(false);
        hidden.emplace_back(over);
    }
    return hidden;
}
} // namespace

void getScreenspace::onStart() {
    // MD stays null when the object is not found, so each use tests it.
    if (auto* o = engine::findIncludingInactive("MainData")) MD = o->getComponent<maindata>();
}

void getScreenspace::takeScreenshootFcn() {
    if (PImg && !PImg->obj.empty() && PImg->obj[0]) PImg->obj[0]->setActive(true);
    startTask(takeScreenShot());
}

void getScreenspace::sampleFcn() {
    startTask(takesample());
}

void getScreenspace::cancelbtnFcn() {
    startTask(cancelbtn());
}

void getScreenspace::unpickAll() {
    GO.clear();
    for (auto* item : composer::designItems()) {
        GO.emplace_back(item);
        // dragHendeler::picked reads this flag, so an unpicked item no longer follows a pointer.
        if (auto* p = item->getComponent<pilihObject>()) p->pilih = false;
    }
}

void getScreenspace::emptyShirt() {
    engine::Transform* list = listMarker.size() > 0 ? listMarker[0].get() : nullptr;
    engine::Transform* shirt = listMarker.size() > 1 ? listMarker[1].get() : nullptr;
    if (!list || !shirt) {
        engine::Log::write("getScreenspace on '" + object().path() +
                           "': 'listMarker' needs the list and the shirt");
        return;
    }
    // Re-parenting takes the item out of the shirt, so child 0 is another item each round; a
    // rising index would skip every second one. The loop ends only because the list and the shirt
    // are different objects.
    while (shirt->object().childCount() > 0) {
        engine::SceneObject& item = *shirt->object().child(0);
        composer::showFrame(item, true);
        item.transform().setLocalScale(glm::vec3(1));
        item.transform().setParent(list, true);
    }
}

void getScreenspace::setPanelColour(glm::vec4 colour) {
    // The coloured panel is two levels above rectT. A missing link becomes null and leaves the
    // colour alone.
    engine::Transform* frame = rectT ? rectT->parent() : nullptr;
    engine::Transform* panel = frame ? frame->parent() : nullptr;
    if (auto* image = panel ? panel->object().getComponent<engine::Image>() : nullptr) image->color = colour;
}

void getScreenspace::showResetLabel(bool on) {
    engine::SceneObject* reset = engine::findIncludingInactive("btnReset");
    engine::SceneObject* label = reset ? reset->child(0) : nullptr;
    // Only the text component is switched; the button object itself stays as it is.
    if (auto* text = label ? label->getComponent<engine::Text>() : nullptr) text->setEnabled(on);
}

bool getScreenspace::designArea(glm::ivec4& area) {
    engine::Transform* frame = rectT ? rectT->parent() : nullptr;
    engine::Transform* panel = frame ? frame->parent() : nullptr;
    auto* panelRect = panel ? dynamic_cast<engine::RectTransform*>(panel) : nullptr;
    if (!rectT || !panelRect) {
        engine::Log::write("getScreenspace on '" + object().path() +
                           "': 'rectT' needs a full-screen panel above it");
        return false;
    }
    const glm::ivec2 screen{engine::screenWidth(), engine::screenHeight()};
    const glm::ivec2 size = composer::captureSize(rectT->rect().size(), panelRect->rect().size(), screen);
    width = size.x;
    height = size.y;
    const glm::vec3 corner = rectT->worldCorners()[0];
    // Only the part of the rectangle that lies on the screen can be read.
    const int x = std::max(0, static_cast<int>(std::lround(corner.x)));
    const int y = std::max(0, static_cast<int>(std::lround(corner.y)));
    // Cuts the size at the far edges. A corner at x = 700 with a width of 540 on 1080 pixels
    // leaves min(540, 380) = 380. A corner at 1200 gives -120, which the next test refuses.
    area = {x, y, std::min(width, screen.x - x), std::min(height, screen.y - y)};
    if (area.z > 0 && area.w > 0) return true;
    engine::Log::write("getScreenspace: the design area is off the screen; nothing was saved");
    return false;
}

bool getScreenspace::captureDesign() {
    glm::ivec4 area;
    if (!designArea(area)) return false;
    // The clipped size, which the texture and the read rectangle must share; the members width and
    // height keep the size before clipping.
    const int w = area.z, h = area.w;
    auto shot = std::make_shared<engine::Texture2D>(w, h, engine::PixelFormat::RGB24);
    if (!engine::ScreenCapture::readPixels({area.x, area.y, w, h}, *shot)) {
        engine::Log::write("getScreenspace: the screen could not be read; nothing was saved");
        return false;
    }
    shot->apply();
    const std::string name = composer::captureFileName();
    // The gallery encodes the picture on its own thread and shares it rather than copying it.
    engine::gallery().saveImage(std::move(shot), "vestrO", name);
    // `shot` has been moved from by now, and the encoding may still be running, so this line
    // reports the start of a save.
    engine::Log::write("getScreenspace: saving " + name + " (" + std::to_string(w) + " x " +
                       std::to_string(h) + ")");
    return true;
}

void getScreenspace::fillBanner() {
    // Typing ends with the save, so the banner takes the text without its cursor.
    for (typedText* box : engine::runtime().scene().findComponents<typedText>(true))
        box->endTyping();
    auto* banner = pm && pm->child(0) ? pm->child(0)->getComponent<engine::Text>() : nullptr;
    if (!banner || !pmInput) return;
    banner->text = pmInput->text;
    // The direction goes with the text, so the banner lays it out as the input does.
    banner->rightToLeft = pmInput->rightToLeft;
}

engine::Task getScreenspace::takeScreenShot() {
    setShown(dragInfo.get(), false);
    setShown(Preview.get(), false);
    if (PImg) PImg->previewBajuClose();
    setPanelColour(glm::vec4(1));
    showResetLabel(false);
    setShown(pm.get(), true);
    fillBanner();
    unpickAll();
    auto overlays = rectT ? hideOverlays(*rectT) : std::vector<engine::Ref<engine::SceneObject>>();
    // All the hiding above must come before this wait, because the pixels are read from the frame
    // that is finished here.
    co_await engine::endOfFrame();
    captureDesign();
    for (auto& over : overlays)
        setShown(over.get(), true);
    // Emptying the shirt before the read would leave the items out of the picture.
    emptyShirt();
    co_await engine::seconds(1.0);
    setShown(pm.get(), false);
    setShown(dragInfo.get(), true);
    showResetLabel(true);
    setShown(loading.get(), false);
    setShown(savednotif.get(), true);
    // Byte values scaled to 0..1, about (0.71, 0.85, 0.86, 1). The panel was white only for the
    // capture.
    setPanelColour(glm::vec4(180, 217, 219, 255) / 255.0f);
    composer::showHint(true);
    // dragHendeler lowers this count item by item; here the shirt was emptied in one go, so it is
    // set to 0 directly.
    if (MD) MD->pilihObjcategory = 0;
    if (PO) PO->ResetObj();
}

engine::Task getScreenspace::takesample() {
    co_await engine::seconds(0.1);
    if (PImg) PImg->previewBaju();
}

engine::Task getScreenspace::cancelbtn() {
    composer::showHint(true);
    setShown(dragInfo.get(), false);
    unpickAll();
    co_await engine::endOfFrame();
    setShown(dragInfo.get(), true);
    emptyShirt();
    if (MD) MD->pilihObjcategory = 0;
    // Every item back in the list as a fresh one, so the composer is clean when the user returns.
    if (PO) PO->ResetObj();
    setShown(instruction.get(), true);
    // The switch of view comes last, when the shirt is empty and the items have been reset.
    if (MD) MD->createAR(1);
}
