#pragma once
// viewContent: the product detail viewer on the hub's template `wwwViewData`. A copy replaces the
// running viewer under the hub's `loadingContent` and runs three tasks in turn: getProductPos (the
// product's place in the id list, and the neighbour for next/previous), getContentData (heart,
// texts, link and the swipe state) and getImageTexture (the pictures); then it destroys itself.
//
// Picture slots are the children of the scene object "detailImage"; navigator dots the children of
// "detailNavigator", where the dot named "thumbDetailNav" is the highlighted one.

#include "catalogue/catalogue_records.h"
#include "catalogue/picture_chain.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <optional>
#include <string>

class viewContent : public engine::Component {
  public:
    engine::Ref<maindata> MD;
    engine::WebRequest wwwData; ///< what delivered the detail record
    engine::Ref<engine::SceneObject> detailImage;
    engine::Ref<engine::SceneObject> detailNavigator;
    engine::WebRequest www; ///< the picture request being awaited

    void onCreate() override;
    /// Finds the product's position; for "next"/"prev" moves productID to the neighbour.
    engine::Task getProductPos();
    /// Heart from the favourites file, then the detail record into the page.
    engine::Task getContentData();
    /// The pictures one after another; destroys the viewer at the end.
    engine::Task getImageTexture();

  private:
    /// The record's texts, link and picture slots into the page; the swipe state back to the start.
    void showDetail(maindata& md);
    void showPictureSlots(int pictures);
    void fitPictureStrip(int pictures);
    /// Where picture k comes from; false (logged) when its name would leave the cache folder.
    bool pictureSources(const maindata& md, int k, catalogue::PictureSources& sources) const;
    std::optional<catalogue::DetailRecord> record_;
};
