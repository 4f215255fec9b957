/*
 * Binds the two swipe pagers' field and operation names to their members through the type
 * registry. For swipeInstruksi this covers running page state as well as scene references.
 */
#include "interaction/interaction_types.h"

#include "interaction/swipe_control.h"
#include "interaction/swipe_instruksi.h"

void registerInteractionTypes(engine::TypeRegistry& r) {
    // scrollArea is left out for both types, since each onStart computes it from the screen size
    // and would overwrite a loaded value.
    r.type<swipeControl>("swipeControl")
        .field("fp", &swipeControl::fp)
        .field("lp", &swipeControl::lp)
        .field("posImage", &swipeControl::posImage)
        .field("MD", &swipeControl::MD);
    r.type<swipeInstruksi>("swipeInstruksi")
        .field("fp", &swipeInstruksi::fp)
        .field("lp", &swipeInstruksi::lp)
        .field("panel", &swipeInstruksi::panel)
        .field("posImage", &swipeInstruksi::posImage)
        .field("posSwipe", &swipeInstruksi::posSwipe)
        .field("jarak", &swipeInstruksi::jarak)
        .field("swipeValue", &swipeInstruksi::swipeValue)
        .field("objectCount", &swipeInstruksi::objectCount)
        .field("SC", &swipeInstruksi::SC)
        .field("BtnSkip", &swipeInstruksi::BtnSkip)
        .field("swip", &swipeInstruksi::swip)
        .field("keepMov", &swipeInstruksi::keepMov)
        .operation("SkipInstruksi", &swipeInstruksi::SkipInstruksi);
}
