#pragma once
// The catalogue's plain-text endpoints under "api/" and the product pictures under "pictures/".

#include "server/catalogue.h"
#include "server/routes.h"

#include <filesystem>
#include <memory>
#include <string>

namespace backend {

struct CatalogueSite {
    std::shared_ptr<const Catalogue> catalogue;
    std::filesystem::path picturesDir;
    std::string publicUrl; ///< see ServerConfig::publicUrl
};

void registerCatalogueRoutes(RouteTable& routes, CatalogueSite site);

} // namespace backend
