#pragma once
// The catalogue's plain-text endpoints under "api/" and the product pictures under "pictures/".
// Every answer is read from the catalogue's database; one it can't give in time throws SqlUnavailable.

#include "server/catalogue_store.h"
#include "server/routes.h"

#include <filesystem>
#include <memory>
#include <string>

namespace backend {

struct CatalogueSite {
    std::shared_ptr<CatalogueStore> store;
    std::filesystem::path picturesDir;
    std::string publicUrl; ///< see ServerConfig::publicUrl
};

void registerCatalogueRoutes(RouteTable& routes, CatalogueSite site);

} // namespace backend
