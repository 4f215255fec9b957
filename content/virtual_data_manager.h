#pragma once
// VirtualDataManager: hides the AR view's loading panel once the view has started.

#include "platform/engine.h"

class VirtualDataManager : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> LoadingPanel; ///< scene

    void onStart() override;

  private:
    engine::Task hidePanel();
};
