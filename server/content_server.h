#pragma once
// The content server: GET of a presigned "bundles/<key>" address serves the bundle file, after
// checking the signature and the expiry the way S3-compatible stores do.

#include "server/routes.h"
#include "server/signed_url_service.h"

namespace backend {

void registerContentServer(RouteTable& routes, SigningSetup setup);

} // namespace backend
