/*
 * Logs rejected non-finite input and passes the verdict back; the OwnerLabel overload builds the
 * owner's text only after a failed check.
 */
#include "engine/physics/finite_checks.h"

#include "engine/core/log.h"

namespace engine::physics_detail {

bool acceptFinite(bool ok, const char* what, const std::string& owner) {
    if (!ok) Log::write(std::string("ignored a non-finite ") + what + " for " + owner);
    return ok;
}

bool acceptFinite(bool ok, const char* what, const OwnerLabel& owner) {
    return ok || acceptFinite(ok, what, owner.text());
}

} // namespace engine::physics_detail
