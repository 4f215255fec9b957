#pragma once
// The commands of vestro-dataset. Each returns the process exit code and prints its errors.

#include <filesystem>
#include <string>
#include <vector>

namespace vestro_dataset {

struct BuildOptions {
    std::vector<std::filesystem::path> prints;
    std::vector<std::string> names; ///< one per print, or empty: the file names without extension
    std::vector<double> widthsCm;   ///< one for all prints, or one per print
    std::filesystem::path output;
    bool range = false; ///< keep only the features a dataset of hundreds of prints searches
};

/// Builds the dataset; nothing is written unless every print is accepted.
int buildDataset(const BuildOptions& options);

/// Prints the targets of a dataset folder.
int inspectDataset(const std::filesystem::path& folder);

} // namespace vestro_dataset
