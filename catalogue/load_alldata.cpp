/*
 * Fills two rows of five tiles from the daily catalogue answers and removes itself when done.
 * Creation clears the slot and the tiles and starts one task, which fetches the lists, places the
 * records and then loads the pictures, strictly one after another. The hub is shared state that
 * can vanish during a wait, so it is tested after an await before it is touched again. The fields
 * posTemplate and spliterTemplate carry the target tile from placeRecords to placeRecord.
 */
#include "catalogue/load_alldata.h"

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/category_list.h"
#include "catalogue/loader_slot.h"
#include "catalogue/product_tiles.h"
#include "catalogue/tile_thumbnail.h"
#include "engine/core/log.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/engine.h"

namespace {
constexpr int kColumns = 5;

// Rows are children of the scroll view's first child; a missing scroll view or holder gives null,
// which the callers pass on or skip.
engine::SceneObject* rowAt(const maindata& md, int row) {
    if (!md.sr) return nullptr;
    engine::SceneObject* rows = md.sr->object().child(0);
    return rows ? rows->child(row) : nullptr;
}

/// Child `index` of the row: frames 0-4, their images 5-9.
engine::SceneObject* rowChild(const maindata& md, int row, int index) {
    engine::SceneObject* r = rowAt(md, row);
    return r ? r->child(index) : nullptr;
}

void sizeImageGrid() {
    engine::SceneObject* view = engine::findIncludingInactive("ImageContentView");
    if (!view) {
        engine::Log::write("loadAlldata: no scene object \"ImageContentView\"");
        return;
    }
    auto* grid = view->getComponent<engine::GridLayoutGroup>();
    auto* rect = view->rectTransform();
    if (!grid || !rect) return;
    const float w = rect->size().x;
    // Height follows width at 0.78, so a view 1000 wide gets cells of 1000 by 780.
    grid->cellSize = {w, w * 0.78f};
}

// Children 0-9 of both rows are hidden, and only 5-9, the images, get the placeholder back, so no
// picture of an earlier load shows up in a new tile.
void resetRows(const maindata& md) {
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 2 * kColumns; ++i) {
            engine::SceneObject* o = rowChild(md, row, i);
            if (!o) continue;
            o->setActive(false);
            if (i >= kColumns)
                if (auto* image = o->getComponent<engine::Image>()) image->sprite = md.black;
        }
}
} // namespace

void loadAlldata::onCreate() {
    MD = maindata::find("loadAlldata");
    if (!MD) return;
    // The three list loaders share this slot name, so starting one destroys whichever is still
    // running.
    catalogue::takeSlot(object(), MD->loadingParent.get(), "loadAlldata");
    sizeImageGrid();
    resetRows(*MD);
    startTask(getAllData());
}

void loadAlldata::onFrame() {
    if (MD) MD->timeOut += engine::time().deltaTime();
}

engine::Task loadAlldata::getAllData() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    Answer page;
    co_await obtainLists(md, page);
    if (!md) co_return;
    if (!page || page.text.empty()) {
        // Nothing has been placed yet, so the tiles stay hidden as resetRows left them.
        showLoading(*md, false);
        engine::destroy(object());
        co_return;
    }

    showLoading(*md, true);
    std::vector<ProductRecord> products = productsOf(page.text, "loadAlldata");
    // An eleventh record would map to row 2, and the list has rows 0 and 1.
    if (products.size() > kTilesPerPage) products.resize(kTilesPerPage);
    // Split from the whole answer, so it can hold more entries than products, which is cut to ten
    // and lacks skipped records.
    dataAllwww = splitItems(page.text, kRecordEnd);
    co_await placeRecords(md, products);
    if (!md) co_return;
    co_await loadThumbnails(md, products);
    if (!md) co_return;
    showLoading(*md, false);
    engine::destroy(object());
}

engine::Task loadAlldata::obtainLists(engine::Ref<maindata> md, catalogue::Answer& page) {
    using namespace catalogue;
    // Read once so that the four steps use the same day even when midnight passes between them.
    const std::string day = today();
    resetPageBar(*md);

    Answer answer;
    co_await obtainAnswer(md, dailyCategoriesStep(*md, day), www, answer);
    if (!md) co_return;
    if (answer) applyCategories(*md, answer.text, "loadAlldata", {"All Data"});
    showLoading(*md, false);

    co_await obtainAnswer(md, dailyProductIdsStep(*md, day), www, answer);
    if (!md) co_return;
    showLoading(*md, false);

    co_await obtainAnswer(md, dailyProductCountStep(*md, day), www, answer);
    if (!md) co_return;
    if (answer) applyProductCount(*md, answer.text, "loadAlldata");
    showLoading(*md, false);

    co_await obtainAnswer(md, dailyProductPageStep(*md, day), www, page);
}

void loadAlldata::placeRecord(maindata& md, const catalogue::ProductRecord& product) {
    if (engine::SceneObject* frame = rowChild(md, posTemplate, spliterTemplate)) {
        if (auto* label = frame->child(0))
            if (auto* text = label->getComponent<engine::Text>()) text->text = product.subtitle;
        if (auto* button = frame->child(1)) button->setName(product.id);
        frame->setActive(true);
    }
    // Record index 7 has its frame at row 1, child 2 and its image at child 7; the two are
    // siblings, so each needs its own activation.
    if (auto* image = rowChild(md, posTemplate, spliterTemplate + kColumns)) image->setActive(true);
}

engine::Task loadAlldata::placeRecords(engine::Ref<maindata> md,
                                       std::vector<catalogue::ProductRecord> products) {
    engine::SceneObject* content = md->sr ? md->sr->object().child(0) : nullptr;
    const float w = content && content->rectTransform() ? content->rectTransform()->size().x : 0;
    heightScroll = 0.005f * w;
    for (std::size_t i = 0; i < products.size(); ++i) {
        posTemplate = static_cast<int>(i) / kColumns;
        spliterTemplate = static_cast<int>(i) % kColumns;
        placeRecord(*md, products[i]);
        // Height grows at the first, third, sixth and seventh record: one product gives 0.395 w,
        // three 0.785 w, six 1.175 w and seven or more 1.565 w.
        if (i == 0 || i == 2 || i == 5 || i == 6) heightScroll += 0.39f * w;
        co_await engine::seconds(0.2);
        if (!md) co_return;
    }
    if (content && content->rectTransform())
        content->rectTransform()->setSize({content->rectTransform()->size().x, heightScroll});
}

engine::Task loadAlldata::loadThumbnails(engine::Ref<maindata> md,
                                         std::vector<catalogue::ProductRecord> products) {
    for (std::size_t i = 0; i < products.size(); ++i) {
        const int row = static_cast<int>(i) / kColumns;
        const int column = static_cast<int>(i) % kColumns;
        co_await catalogue::loadTileThumbnail(md, rowChild(*md, row, column + kColumns), products[i], www,
                                              "loadAlldata", true);
        if (!md) co_return;
        co_await engine::seconds(0.2);
        if (!md) co_return;
    }
}
