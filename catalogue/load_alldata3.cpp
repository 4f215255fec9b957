#include "catalogue/load_alldata3.h"

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/loader_slot.h"
#include "catalogue/product_tiles.h"
#include "catalogue/tile_thumbnail.h"
#include "engine/core/log.h"
#include "hub/favourites.h"
#include "platform/engine.h"
#include "platform/file_system.h"

void loadAlldata3::onCreate() {
    MD = maindata::find("loadAlldata3");
    if (!MD) return;
    catalogue::takeSlot(object(), MD->loadingParent.get(), "loadAlldata");
    catalogue::resetTiles(*MD);
    startTask(getAllData());
}

engine::Task loadAlldata3::getAllData() {
    using namespace catalogue;
    const engine::Ref<maindata> md = MD;
    resetPageBar(*md);

    Answer answer;
    engine::Log::write(md->thumbTexPath + productIdsStep(*md).cacheName);
    co_await obtainAnswer(md, productIdsStep(*md), www, answer);
    if (!md) co_return;
    showLoading(*md, false);

    std::string favResult;
    const std::string favName = hub::favouritesFileName(md->brand);
    if (engine::FileSystem::fileExists(md->thumbTexPath + favName)) {
        engine::WebRequest getFav = engine::WebRequest::get(md->offlinePath + favName);
        co_await getFav;
        if (!md) co_return;
        if (!getFav.failed()) favResult = getFav.text();
    }

    const int count = hub::favouriteCount(favResult);
    const int pages = pagesFor(count);
    engine::Log::write("jumlah = " + std::to_string(count));
    engine::Log::write("page = " + std::to_string(md->page));
    engine::Log::write(std::to_string(pages));
    if (pages > 1)
        showPageButtons(*md, pages);
    else
        md->page = 0;

    const AnswerStep all = allProductsStep(*md);
    engine::Log::write("api/products?limit=10&offset=" + std::to_string(md->page * 10) +
                       "&category=" + md->filterCategory + "&brand=" + md->brand);
    co_await obtainAnswer(md, all, www, answer);
    if (!md) co_return;
    showLoading(*md, false);
    if (!answer || answer.text.empty()) co_return;
    engine::Log::write(answer.text);

    showLoading(*md, true);
    dataAllwww = splitItems(answer.text, kRecordEnd);
    std::vector<ProductRecord> favourites;
    for (ProductRecord& p : productsOf(answer.text, "loadAlldata3"))
        if (hub::isFavourite(favResult, p.id)) favourites.push_back(std::move(p));

    // The page window: favourites pageDisplay … pageDisplay + 9 in list order, into tiles 0-9.
    const int pageDisplay = md->page * kTilesPerPage;
    engine::Log::write("mulai dari sisni " + std::to_string(pageDisplay));
    std::vector<ProductRecord> shown;
    for (int dataDisplay = 0; dataDisplay < static_cast<int>(favourites.size()); ++dataDisplay) {
        const int jumlahData = static_cast<int>(shown.size());
        engine::Log::write(std::to_string(jumlahData));
        if (jumlahData <= 9 && dataDisplay >= pageDisplay) shown.push_back(favourites[dataDisplay]);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (auto* tile = tileAt(*md, static_cast<int>(i))) fillTile(*tile, shown[i]);

    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (md->sc) md->sc->setValue(md->sc->value() - 0.00001f);
        co_await loadTileThumbnail(md, tileAt(*md, static_cast<int>(i)), shown[i], www, "loadAlldata3");
        if (!md) co_return;
    }
    showLoading(*md, false);
}
