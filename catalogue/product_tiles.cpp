/*
 * Fills and clears the ten product tiles and the page buttons, and turns list text into records.
 * Loaders first call resetTiles and resetPageBar, which hide what an earlier load left, then show
 * just the tiles and buttons they need. Scene objects are looked up on each call, and a missing
 * tile or label is skipped instead of ending the load.
 */
#include "catalogue/product_tiles.h"

#include "engine/core/log.h"
#include "engine/ui/app_actions.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace catalogue {

engine::SceneObject* tileAt(const maindata& md, int i) {
    if (!md.sr) return nullptr;
    engine::SceneObject* tiles = md.sr->object().child(0);
    return tiles ? tiles->child(i) : nullptr;
}

void resetTiles(const maindata& md) {
    engine::releaseUnusedAssets();
    if (!md.sr) engine::Log::write("catalogue: the hub's product list 'sr' is not set in the scene");
    for (int i = 0; i < kTilesPerPage; ++i) {
        engine::SceneObject* tile = tileAt(md, i);
        if (!tile) continue;
        tile->setActive(false);
        // The tile object itself carries the picture, so this removes the last thumbnail before
        // the tile is shown again.
        if (auto* image = tile->getComponent<engine::Image>()) image->sprite = md.black;
    }
    if (md.sc) md.sc->setValue(0.99999f);
}

namespace {
void setLabel(engine::SceneObject* o, const std::string& text) {
    if (!o) return;
    if (auto* label = o->getComponent<engine::Text>()) label->text = text;
}
} // namespace

void fillTile(engine::SceneObject& tile, const ProductRecord& product) {
    setLabel(tile.child(1), product.title);
    setLabel(tile.child(2), product.subtitle);
    if (auto* button = tile.child(0)) button->setName(product.id);
    tile.setActive(true);
}

void resetPageBar(const maindata& md) {
    if (!md.pagination) {
        engine::Log::write("catalogue: the hub's page bar 'pagination' is not set in the scene");
        return;
    }
    for (int k = 0; k < 5; ++k)
        if (auto* b = md.pagination->child(k)) b->setActive(false);
    md.pagination->setActive(true);
}

void showPageButtons(const maindata& md, int pages) {
    if (!md.pagination) return;
    const int buttons = md.pagination->childCount();
    if (pages > buttons)
        engine::Log::write("catalogue: " + std::to_string(pages) + " pages, the page bar has " +
                           std::to_string(buttons) + " buttons");
    // Both bounds matter: seven pages on a bar of five stop at button 4, and two pages leave the
    // other buttons as resetPageBar left them.
    for (int k = 0; k < pages && k < buttons; ++k) {
        engine::SceneObject* b = md.pagination->child(k);
        b->setActive(true);
        setLabel(b->child(0), std::to_string(k + 1));
        // With md.page 1 of three pages, buttons 0 and 2 can be clicked and button 1 can't.
        if (auto* button = b->getComponent<engine::Button>()) button->interactable = k != md.page;
    }
}

std::vector<ProductRecord> productsOf(const std::string& listText, const std::string& who) {
    std::vector<ProductRecord> out;
    for (const std::string& record : splitItems(listText, kRecordEnd)) {
        ParseProblem problem;
        // Skipped records leave no gap, so an index in the result may differ from the record's
        // index in the text.
        if (auto p = parseProduct(record, problem))
            out.push_back(std::move(*p));
        else
            engine::Log::write(who + ": skipped a " + problem.reason);
    }
    return out;
}

std::string tileFolder(const ProductRecord& product, const std::string& who) {
    if (!isSafeFileName(product.id)) {
        engine::Log::write(who + ": refused product id '" + product.id +
                           "': it would leave the cache folder");
        return {};
    }
    if (!isSafeFileName(product.imageName)) {
        engine::Log::write(who + ": refused picture name '" + product.imageName + "' of product " +
                           product.id + ": it would leave the cache folder");
        return {};
    }
    // Id 12 gives Product/12/; callers have to treat the empty result as a refusal, not as the
    // cache root.
    return "Product/" + product.id + "/";
}

} // namespace catalogue
