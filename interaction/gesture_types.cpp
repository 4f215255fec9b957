/*
 * Binds the string names of the gesture components and their fields to C++ types and member
 * pointers through the type registry. The three pinch components go through one helper for their
 * inherited fields, then add their own. The animator state behaviour takes a separate route, since
 * it is registered with the runtime instead of the registry.
 */
#include "interaction/gesture_types.h"

#include "engine/core/type_registry.h"
#include "interaction/demo_one.h"
#include "interaction/pinch_zoom.h"
#include "interaction/raycast.h"
#include "interaction/rottttt.h"

namespace {
// Returns the builder so that a caller can chain further fields. touchArea stays unregistered
// because the components compute it themselves.
template <class T> engine::TypeBuilder<T> withPinchFields(engine::TypeBuilder<T> b) {
    // The members live in the shared base; as members of T they register like T's own.
    float T::*jarak = &T::jarakMove;
    float T::*begin = &T::TouchBegin;
    float T::*move = &T::TouchMove;
    return b.field("jarakMove", jarak).field("TouchBegin", begin).field("TouchMove", move);
}
} // namespace

void registerGestureTypes(engine::TypeRegistry& r) {
    withPinchFields(r.type<pinchZoom>("pinchZoom"));
    withPinchFields(r.type<pinchZoomSion>("pinchZoomSion")).field("cc", &pinchZoomSion::cc);
    withPinchFields(r.type<pinchzoomcreator>("pinchzoomcreator"))
        .field("zoomAdd", &pinchzoomcreator::zoomAdd);
    r.type<Rottttt>("Rottttt")
        .field("objRotate", &Rottttt::objRotate)
        .field("zmble", &Rottttt::zmble)
        .field("maxScl", &Rottttt::maxScl)
        .field("rotationRate", &Rottttt::rotationRate);
    r.type<raycast>("raycast")
        .field("thingkerbell", &raycast::thingkerbell)
        .field("startInt", &raycast::startInt)
        .field("thinkerbelll", &raycast::thinkerbelll)
        .operation("startInteraction", &raycast::startInteraction);
    r.type<DemoOne>("DemoOne").field("cube", &DemoOne::cube).field("mov", &DemoOne::mov);
}

void registerGestureBehaviours(engine::Runtime& rt) {
    // At this scope startInteraction names the state behaviour class, not the raycast method
    // registered above under the same string.
    engine::registerStateBehaviour<startInteraction>("startInteraction", rt);
}
