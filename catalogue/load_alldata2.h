#pragma once
// loadAlldata2: the catalogue loader on the hub's template `wwwObjData`. A copy replaces the running
// loader under the hub's `loadingParent`, resets the tiles and runs getAllData: category list,
// product ids, product count, the page's (up to ten) products, then the thumbnails one after
// another; then it destroys itself.

#include "catalogue/answer_chain.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>
#include <vector>

class loadAlldata2 : public engine::Component {
  public:
    engine::Ref<maindata> MD;            ///< the hub, found on creation
    engine::WebRequest www;              ///< the request or file read being awaited
    std::vector<std::string> dataAllwww; ///< the page's product records, unsplit

    void onCreate() override;
    /// The load; ends by destroying the loader.
    engine::Task getAllData();

  private:
    /// Categories, product ids and count, then the page's products into `page`.
    engine::Task obtainLists(engine::Ref<maindata> md, catalogue::Answer& page);
};
