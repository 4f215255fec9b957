/*
 * Turns print pictures into a saved tracking dataset, and lists what a saved one holds. A build
 * settles names and widths first, then makes one target per print, and saves only once the whole
 * list has gone through without a refusal. Both commands report failures on stderr and successes
 * on stdout, and hand back an exit code: 2 for options that do not fit together, 1 for refused
 * prints or a dataset error, 0 otherwise. Exceptions other than the two caught types pass through
 * to the caller.
 */
#include "tools/dataset/dataset_commands.h"

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/feature_ranking.h"
#include "platform/ar_tracking/target_dataset.h"
#include "tools/dataset/progress_bar.h"

#include <cstdio>
#include <set>

namespace vestro_dataset {

using engine::tracking::DatasetError;
using engine::tracking::PrintRefused;
using engine::tracking::TargetDataset;
using engine::tracking::TargetRecord;

int buildDataset(const BuildOptions& options) {
    const size_t n = options.prints.size();
    if (!options.names.empty() && options.names.size() != n) {
        std::fprintf(stderr, "error: %zu prints but %zu names: give one --name per print\n", n,
                     options.names.size());
        return 2;
    }
    if (options.widthsCm.size() != 1 && options.widthsCm.size() != n) {
        std::fprintf(stderr,
                     "error: give one --width-cm for all prints or one per print (%zu prints, %zu widths)\n",
                     n, options.widthsCm.size());
        return 2;
    }
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (size_t i = 0; i < n; ++i) {
        // Names must be unique across the whole build. By default a/logo.png and b/logo.jpg both
        // become "logo", so the second is refused here, before any picture is processed.
        names.push_back(options.names.empty() ? options.prints[i].stem().string() : options.names[i]);
        if (!taken.insert(names.back()).second) {
            std::fprintf(stderr, "error: the target name \"%s\" is given twice\n", names.back().c_str());
            return 2;
        }
    }

    std::vector<TargetRecord> targets;
    std::vector<std::string> refusals;
    ProgressBar progress(stderr, int(n));
    for (size_t i = 0; i < n; ++i) {
        progress.show(int(i), options.prints[i].filename().string());
        // Catching inside the loop lets one run collect the refusals of all prints instead of
        // stopping at the first.
        try {
            // A single width of 20 applies to each print; otherwise width i belongs to print i,
            // which the size check above guarantees exists.
            const double width = options.widthsCm.size() == 1 ? options.widthsCm[0] : options.widthsCm[i];
            targets.push_back(engine::tracking::buildTargetFromFile(options.prints[i], names[i], width));
            if (options.range) engine::tracking::keepOftenFound(targets.back());
        } catch (const PrintRefused& e) {
            refusals.push_back(e.what());
        }
    }
    progress.show(int(n), "done");
    progress.finish();
    // The refusals wait until the bar has ended its line, so they don't break into it.
    if (!refusals.empty()) {
        for (const auto& r : refusals)
            std::fprintf(stderr, "refused: %s\n", r.c_str());
        std::fprintf(stderr, "error: %zu of %zu prints refused; no dataset written\n", refusals.size(), n);
        return 1;
    }
    try {
        // The targets are moved away here, so the message below counts with n, which equals their
        // number because no print was refused.
        TargetDataset(std::move(targets)).save(options.output);
    } catch (const DatasetError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    std::printf("wrote %zu targets to %s (%s, %s)\n", n, options.output.string().c_str(),
                engine::tracking::kDatasetFeaturesFile, engine::tracking::kDatasetListFile);
    return 0;
}

int inspectDataset(const std::filesystem::path& folder) {
    try {
        const TargetDataset dataset = TargetDataset::load(folder);
        std::printf("%zu targets in %s\n", dataset.size(), folder.string().c_str());
        for (const auto& t : dataset.targets()) {
            // Sizes are stored in metres and shown in centimetres: 0.2 prints as 20.0. The dash
            // appears only when there is a reason to follow it.
            std::printf("%s: %.1f x %.1f cm, picture %dx%d px, %zu features, rating %d/5%s%s\n",
                        t.name.c_str(), t.widthMetres * 100.0, t.heightMetres * 100.0, t.imageWidth,
                        t.imageHeight, t.keypoints.size(), t.rating, t.ratingReason.empty() ? "" : " - ",
                        t.ratingReason.c_str());
        }
        return 0;
    } catch (const DatasetError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}

} // namespace vestro_dataset
