#pragma once
// Opening the catalogue's database the settings choose, and importing catalogue.json into it.

#include "server/catalogue_store.h"
#include "server/config.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace backend {

/// The SQLite file the settings name, by default catalogue.sqlite in the data folder.
std::filesystem::path sqliteFileFor(const ServerConfig& config);

/// Opens the database the settings choose (making its schema when missing). SQLite without a file of
/// its own falls back to a private copy in memory when the data folder can't be written; `notes` says so.
/// Throws SqlUnavailable or SqlError naming the database.
std::unique_ptr<CatalogueStore> openCatalogueStore(const ServerConfig& config, std::vector<std::string>& notes);

/// Reads and checks the catalogue file, then puts it in the store in one transaction unless the store
/// already holds this very file. True when it replaced the store's catalogue. A broken file throws
/// CatalogueError naming the file, the entry and what is wrong, and leaves the store untouched.
bool importCatalogueFile(CatalogueStore& store, const std::filesystem::path& file);

/// At start: imports the data folder's catalogue.json when it is there and new to the store; without one,
/// serves what the store holds, and throws CatalogueError when it holds nothing.
void importOnStart(CatalogueStore& store, const ServerConfig& config, std::vector<std::string>& notes);

} // namespace backend
