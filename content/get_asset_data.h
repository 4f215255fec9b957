#pragma once
// getAssetData: renames the AR view's image targets by the list file "markerlist.txt" in the cache
// folder when the scene opens, so a print can point at other content without a new scene; then it
// removes its own object. It must come before the tracking handlers use the targets' names.

#include "platform/engine.h"

#include <string>
#include <vector>

class getAssetData : public engine::Component {
  public:
    engine::Ref<engine::Transform> menuAR;                  ///< scene: the AR view's root
    std::vector<engine::Ref<engine::Transform>> listMarker; ///< its direct children tagged "marker"
    std::vector<std::string> datamarker;                    ///< old names, by record
    std::vector<std::string> newmarker;                     ///< new names, same index

    void onCreate() override;

  private:
    engine::Task getlistDataMarker();
};
