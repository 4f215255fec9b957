/*
 * Runs a handler through the runtime's guard when there is a runtime.
 */
#include "engine/ui/pointer_events.h"

#include "engine/core/runtime.h"

namespace engine::detail {

void guardedHandlerCall(Component& c, const char* what, const std::function<void()>& call) {
    // Without one, exceptions reach the caller.
    if (Runtime* rt = Runtime::currentOrNull())
        rt->guarded(c, what, call);
    else
        call();
}

} // namespace engine::detail
