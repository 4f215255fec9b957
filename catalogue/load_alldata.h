#pragma once
// loadAlldata: the older, daily-refresh catalogue loader. Its list is two rows of five (each row:
// tile frames 0-4, then their images 5-9); its answers are cached without brand or session and are
// asked of the server again on the first load of each day (day stamps in the hub's cachePath, which
// must exist). It fills a record, then waits 0.2 s; the same after each thumbnail.

#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>
#include <vector>

class loadAlldata : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    engine::WebRequest www;
    std::vector<std::string> dataAllwww;

    void onCreate() override;
    /// Counts the hub's timeOut up while a request is out.
    void onFrame() override;
    /// The load; ends by destroying the loader.
    engine::Task getAllData();

  private:
    int spliterTemplate = 0; ///< column 0-4 of the record being placed
    int posTemplate = 0;     ///< row of the record being placed
    float heightScroll = 0;  ///< content height being built
};
