#pragma once
// loadAlldata: the older, daily-refresh catalogue loader. Its list is two rows of five (each row:
// tile frames 0-4, then their images 5-9); its answers are cached without brand or session and are
// asked of the server again on the first load of each day (day stamps in the hub's cachePath, which
// must exist). It fills a record, then waits 0.2 s; the same after each thumbnail.

#include "catalogue/answer_chain.h"
#include "catalogue/catalogue_records.h"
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
    /// Categories, product ids and count, then the page's products into `page`.
    engine::Task obtainLists(engine::Ref<maindata> md, catalogue::Answer& page);
    /// Fills the tiles record by record, 0.2 s apart, and sizes the list to them.
    engine::Task placeRecords(engine::Ref<maindata> md, std::vector<catalogue::ProductRecord> products);
    void placeRecord(maindata& md, const catalogue::ProductRecord& product);
    /// The tiles' pictures one after another, 0.2 s apart.
    engine::Task loadThumbnails(engine::Ref<maindata> md, std::vector<catalogue::ProductRecord> products);

    int spliterTemplate = 0; ///< column 0-4 of the record being placed
    int posTemplate = 0;     ///< row of the record being placed
    float heightScroll = 0;  ///< content height being built
};
