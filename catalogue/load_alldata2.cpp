/*
 * Loads one catalogue page into the ten shared tiles and then destroys its own object. The task
 * works through categories, ids, count and page in turn, sharing one request object, and only the
 * page answer decides whether tiles are filled. Category and count answers are applied as they
 * arrive, and a failed one is skipped without ending the load.
 */
#include "catalogue/load_alldata2.h"

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/category_list.h"
#include "catalogue/loader_slot.h"
#include "catalogue/product_tiles.h"
#include "catalogue/tile_thumbnail.h"
#include "engine/core/log.h"
#include "platform/engine.h"

void loadAlldata2::onCreate() {
    MD = maindata::find("loadAlldata2");
    if (!MD) return;
    catalogue::takeSlot(object(), MD->loadingParent.get(), "loadAlldata");
    // Hides the previous loader's tiles, so a page of three products doesn't leave seven old ones
    // below it.
    catalogue::resetTiles(*MD);
    startTask(getAllData());
}

engine::Task loadAlldata2::getAllData() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    Answer page;
    co_await obtainLists(md, page);
    if (!md) co_return;
    showLoading(*md, false);
    if (!page || page.text.empty()) {
        engine::destroy(object());
        co_return;
    }

    showLoading(*md, true);
    std::vector<ProductRecord> products = productsOf(page.text, "loadAlldata2");
    if (products.size() > kTilesPerPage) {
        engine::Log::write("loadAlldata2: the page holds " + std::to_string(products.size()) +
                           " products; the list shows the first " + std::to_string(kTilesPerPage));
        products.resize(kTilesPerPage);
    }
    dataAllwww = splitItems(page.text, kRecordEnd);
    // The records are moved out here, so products must not be read after this call.
    co_await showProductTiles(md, std::move(products), www, "loadAlldata2");
    if (!md) co_return;
    showLoading(*md, false);
    engine::destroy(object());
}

engine::Task loadAlldata2::obtainLists(engine::Ref<maindata> md, catalogue::Answer& page) {
    using namespace catalogue;
    resetPageBar(*md);

    Answer answer;
    co_await obtainAnswer(md, categoriesStep(*md), www, answer);
    if (!md) co_return;
    if (answer) applyCategories(*md, answer.text, "loadAlldata2");
    showLoading(*md, false);

    engine::Log::write(md->thumbTexPath + productIdsStep(*md).cacheName);
    co_await obtainAnswer(md, productIdsStep(*md), www, answer);
    if (!md) co_return;
    showLoading(*md, false);

    co_await obtainAnswer(md, productCountStep(*md), www, answer);
    if (!md) co_return;
    if (answer) applyProductCount(*md, answer.text, "loadAlldata2");
    showLoading(*md, false);

    // page belongs to getAllData, which stays suspended until this ends, so the reference remains
    // valid.
    co_await obtainAnswer(md, productPageStep(*md), www, page);
}
