/*
 * Moves the LangGenerator's selection marker onto a button, through the reference onStart looks
 * up; without it or its marker the call does nothing.
 */
#include "localization/pilih_btn.h"

void pilihBtn::onStart() {
    engine::SceneObject* main = engine::find("MainData");
    if (main) Lg = engine::Ref<LangGenerator>(main->getComponent<LangGenerator>());
    if (!Lg) engine::Log::write("pilihBtn on '" + object().path() + "': no LangGenerator on MainData");
}

void pilihBtn::roundedFunction(engine::Transform* btn) {
    if (!btn || !Lg || !Lg->roudedObj) return;
    engine::Transform& marker = *Lg->roudedObj;
    // Parented first, because the position and scale below are relative to the new parent.
    marker.setParent(btn, false);
    marker.setLocalPosition({0, 0, 0});
    marker.setLocalScale({1, 1, 1});
    marker.object().setName(btn->object().name());
}
