#pragma once
// pilihBtn: on a language button that moves the selection marker itself, without the "already has a
// child" test of LangGenerator::roundedFunction. It finds the LangGenerator on "MainData" before the
// first frame.

#include "localization/lang_generator.h"

class pilihBtn : public engine::Component {
  public:
    engine::Ref<LangGenerator> Lg;

    /// The marker becomes a child of btn at local position 0 and scale 1, named after btn.
    void roundedFunction(engine::Transform* btn);

    void onStart() override;
};
