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
    catalogue::resetTiles(*MD);
    startTask(getAllData());
}

engine::Task loadAlldata2::getAllData() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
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

    co_await obtainAnswer(md, productPageStep(*md), www, answer);
    if (!md) co_return;
    showLoading(*md, false);
    if (!answer || answer.text.empty()) {
        engine::destroy(object());
        co_return;
    }

    showLoading(*md, true);
    std::vector<ProductRecord> products = productsOf(answer.text, "loadAlldata2");
    if (products.size() > kTilesPerPage) {
        engine::Log::write("loadAlldata2: the page holds " + std::to_string(products.size()) +
                           " products; the list shows the first " + std::to_string(kTilesPerPage));
        products.resize(kTilesPerPage);
    }
    dataAllwww = splitItems(answer.text, kRecordEnd);
    for (std::size_t i = 0; i < products.size(); ++i)
        if (auto* tile = tileAt(*md, static_cast<int>(i))) fillTile(*tile, products[i]);

    for (std::size_t i = 0; i < products.size(); ++i) {
        if (md->sc) md->sc->setValue(md->sc->value() - 0.00001f);
        co_await loadTileThumbnail(md, tileAt(*md, static_cast<int>(i)), products[i], www, "loadAlldata2");
        if (!md) co_return;
    }
    showLoading(*md, false);
    engine::destroy(object());
}
