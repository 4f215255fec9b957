// vestro-bundle: packs a folder into a content bundle and inspects bundles.
//
//   vestro-bundle pack DIR -o FILE      DIR holds manifest.json and the asset files
//   vestro-bundle inspect FILE          lists entries, models (nodes, joints, clips, triangles,
//                                       warnings) and templates, and checks that it loads

#include "app/host/host.h"
#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/log.h"
#include "tools/bundle/model_report.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

// Prints an object before its children, two spaces deeper per level, with its component types in
// brackets. An object without components gets no brackets. The tool's test matches the two spaces
// before the bracket, as in "Rocket  [SpriteRenderer]".
void printTree(const engine::SceneObject& o, int depth) {
    std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << o.name();
    std::string types;
    for (auto& c : o.components())
        types += (types.empty() ? "" : ", ") + c->typeName();
    if (!types.empty()) std::cout << "  [" << types << "]";
    std::cout << "\n";
    for (int i = 0; i < o.childCount(); ++i)
        printTree(*o.child(i), depth + 1);
}

void progressBar(std::size_t done, std::size_t total) {
    // The bar goes to stderr, so that is the stream tested for a terminal; redirected output stays
    // free of carriage returns. The lower limit also keeps a total of 0 away from the division
    // below.
    if (total < 20 || !::isatty(2)) return; // small packs finish before a bar helps
    // Multiplying before dividing keeps the fraction: 10 of 40 files fill 30 * 10 / 40 = 7 places,
    // where 10 / 40 alone would be 0.
    int width = 30, filled = static_cast<int>(width * done / total);
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << done << "/" << total
              << " files" << (done == total ? "\n" : "") << std::flush;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vestro-bundle: packs and inspects content bundles"};
    // Exactly one subcommand is required, so whatever is not pack further down must be inspect.
    cli.require_subcommand(1);
    auto* pack = cli.add_subcommand("pack", "pack a folder (with manifest.json) into a bundle");
    std::string dir, out;
    pack->add_option("DIR", dir, "folder to pack")->required();
    pack->add_option("-o,--output", out, "bundle file to write")->required();
    auto* inspect = cli.add_subcommand("inspect", "list a bundle's entries and templates and check it loads");
    std::string file;
    inspect->add_option("FILE", file, "bundle file")->required();
    cli.set_version_flag("--version", std::string("vestro-bundle ") + VESTRO_VERSION);
    // This macro returns from main itself on a parse error, and also after --help or --version.
    CLI11_PARSE(cli, argc, argv);

    std::string error;
    if (*pack) {
        if (!engine::bundle::pack(dir, out, error, progressBar)) {
            std::cerr << "vestro-bundle: " << error << "\n";
            return 1;
        }
        std::cout << "packed " << dir << " into " << out << "\n";
        return 0;
    }
    // Failure is read from the error text and not from the list, so error has to be empty before
    // the call.
    auto entries = engine::bundle::listEntries(file, {}, error);
    if (!error.empty()) {
        std::cerr << "vestro-bundle: " << error << "\n";
        return 1;
    }
    std::uint64_t total = 0;
    for (auto& e : entries) {
        std::cout << e.size << "\t" << e.name << "\n";
        total += e.size;
    }
    std::cout << entries.size() << " entries, " << total << " bytes unpacked\n";
    {
        std::error_code ec;
        // The process id keeps two inspections running at once out of each other's folder.
        const auto folder =
            std::filesystem::temp_directory_path() / ("vestro-inspect-" + std::to_string(::getpid()));
        std::vector<std::string> names;
        for (auto& e : entries)
            names.push_back(e.name);
        // The model loader reads from disk, so the bundle is unpacked first; if that fails, no
        // report is attempted.
        const bool unpacked = engine::bundle::unpack(file, folder.string(), {}, error);
        const bool modelsOk = unpacked && vestro::tools::reportModels(folder.string(), names, std::cout);
        // Removed before either result is acted on, so both early returns leave no folder behind.
        // With the error code, a failed removal does not throw.
        std::filesystem::remove_all(folder, ec);
        if (!unpacked) {
            std::cerr << "vestro-bundle: " << error << "\n";
            return 1;
        }
        if (!modelsOk) return 1;
    }
    // Turned off before the host is created, so that log lines don't mix with the listing on
    // stdout.
    engine::Log::setStdout(false);
    // Declared before the bundle, so it is destroyed after it and the runtime outlives what was
    // loaded into it.
    vestro::Host host;
    auto bundle = engine::ContentBundle::load(host.runtime(), file, error);
    if (!bundle) {
        std::cerr << "vestro-bundle: " << error << "\n";
        return 1;
    }
    std::cout << "templates:\n";
    for (auto& name : bundle->templateNames())
        printTree(*bundle->templateNamed(name), 1);
    return 0;
}
