/*
 * Shows the brand's favourites by filtering its product list on the device. The task reads the
 * favourites file, sets up the page bar from the number of entries, fetches the product list,
 * keeps the records whose ids are favourites and places one page of them. Paging is done here,
 * after the filter, and the page bar has to be set up before it because that step may put the
 * hub's page back to 0.
 */
#include "catalogue/load_alldata3.h"

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/loader_slot.h"
#include "catalogue/product_tiles.h"
#include "catalogue/tile_thumbnail.h"
#include "engine/core/log.h"
#include "hub/favourites.h"
#include "hub/storage_paths.h"
#include "platform/engine.h"
#include "platform/file_system.h"

void loadAlldata3::onCreate() {
    MD = maindata::find("loadAlldata3");
    if (!MD) return;
    catalogue::takeSlot(object(), MD->loadingParent.get(), "loadAlldata");
    catalogue::resetTiles(*MD);
    startTask(getAllData());
}

namespace {
// The brand's favourites file, "" when there is none or it cannot be read.
engine::Task readFavourites(engine::Ref<maindata> md, std::string& favourites) {
    const std::string favName = hub::favouritesFileName(md->brand);
    if (!engine::FileSystem::fileExists(md->thumbTexPath + favName)) co_return;
    engine::WebRequest getFav = engine::WebRequest::get(hub::fileInFolderUrl(md->offlinePath, favName));
    co_await getFav;
    if (!md) co_return;
    // A failed read leaves the caller's string untouched, so it stays empty.
    if (!getFav.failed()) favourites = getFav.text();
}

// The page bar for `count` favourites, the first page when they fit on one; logs the page's request.
void setUpPages(maindata& md, int count) {
    const int pages = catalogue::pagesFor(count);
    engine::Log::write("jumlah = " + std::to_string(count));
    engine::Log::write("page = " + std::to_string(md.page));
    engine::Log::write(std::to_string(pages));
    // A page number left from a longer list would start the window past the end: page 2 starts at
    // favourite 20, which a list of seven doesn't have.
    if (pages > 1)
        catalogue::showPageButtons(md, pages);
    else
        md.page = 0;
    engine::Log::write("api/products?limit=10&offset=" + std::to_string(md.page * 10) +
                       "&category=" + md.filterCategory + "&brand=" + md.brand);
}

// The page window: favourites pageDisplay … pageDisplay + 9 in list order.
std::vector<catalogue::ProductRecord> favouritesOnPage(const maindata& md, const std::string& listText,
                                                       const std::string& favResult) {
    std::vector<catalogue::ProductRecord> favourites;
    for (catalogue::ProductRecord& p : catalogue::productsOf(listText, "loadAlldata3"))
        if (hub::isFavourite(favResult, p.id)) favourites.push_back(std::move(p));

    // With 23 favourites, page 1 starts at 10 and takes 10 to 19, while page 2 starts at 20 and
    // takes the last three.
    const int pageDisplay = md.page * catalogue::kTilesPerPage;
    engine::Log::write("mulai dari sisni " + std::to_string(pageDisplay));
    std::vector<catalogue::ProductRecord> shown;
    for (int dataDisplay = 0; dataDisplay < static_cast<int>(favourites.size()); ++dataDisplay) {
        const int jumlahData = static_cast<int>(shown.size());
        engine::Log::write(std::to_string(jumlahData));
        // Once ten are held the size stays at 10, so the rest of the loop only logs.
        if (jumlahData <= 9 && dataDisplay >= pageDisplay) shown.push_back(favourites[dataDisplay]);
    }
    return shown;
}
} // namespace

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
    co_await readFavourites(md, favResult);
    if (!md) co_return;
    setUpPages(*md, hub::favouriteCount(favResult));

    co_await obtainAnswer(md, allProductsStep(*md), www, answer);
    if (!md) co_return;
    showLoading(*md, false);
    // Tiles stay hidden as resetTiles left them, and the loader remains in its slot.
    if (!answer || answer.text.empty()) co_return;
    engine::Log::write(answer.text);

    showLoading(*md, true);
    dataAllwww = splitItems(answer.text, kRecordEnd);
    co_await showProductTiles(md, favouritesOnPage(*md, answer.text, favResult), www, "loadAlldata3");
    if (!md) co_return;
    showLoading(*md, false);
}
