#pragma once
// loadAlldata3: the favourites loader on the hub's template `wwwObjData2`. It shows, ten per page,
// the products of the brand's full list whose ids are in the favourites file, in list order. Unlike
// the catalogue loader it stays in place until the next loader replaces it.

#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>
#include <vector>

class loadAlldata3 : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    engine::WebRequest www;
    std::vector<std::string> dataAllwww; ///< every product record of the category, unsplit

    void onCreate() override;
    /// The load; the loader object stays when it ends.
    engine::Task getAllData();
};
