/*
 * Reads the rename list from the cache folder once, gives the matching targets their new names,
 * and then destroys its own object whether or not a list was found. The work runs as a task
 * started on creation, and the targets are gathered before the read is awaited.
 */
#include "content/get_asset_data.h"

#include "hub/maindata.h"
#include "content/marker_list.h"
#include "engine/web/web_request.h"

void getAssetData::onCreate() {
    startTask(getlistDataMarker());
}

engine::Task getAssetData::getlistDataMarker() {
    maindata* hub = maindata::find("getAssetData");
    if (menuAR) {
        for (int i = 0; i < menuAR->childCount(); ++i)
            if (auto* t = menuAR->child(i); t->object().compareTag("marker")) listMarker.emplace_back(t);
    } else {
        engine::Log::write("getAssetData: menuAR is not set; no target is renamed");
    }
    if (hub) {
        auto read = engine::WebRequest::get(hub->offlinePath + "markerlist.txt");
        co_await read;
        const std::string text = read.text();
        if (!read.isHttpError() && !text.empty()) {
            engine::Log::write(text);
            auto records = content::parseMarkerList(text);
            datamarker.clear();
            newmarker.clear();
            for (const auto& r : records) {
                datamarker.push_back(r.from);
                newmarker.push_back(r.to);
                // Records apply in file order to the names as they stand, so "a,b" followed by
                // "b,c" leaves a target called a with the name c.
                for (auto& marker : listMarker)
                    if (marker && marker->object().name() == r.from) marker->object().setName(r.to);
            }
        }
    }
    engine::destroy(object());
}
