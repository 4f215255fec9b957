// vestro-bundle: packs a folder into a content bundle and inspects bundles.
//
//   vestro-bundle pack DIR -o FILE      DIR holds manifest.json and the asset files; nothing is
//                                       written unless the result passes what inspect checks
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
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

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
    if (total < 20 || !::isatty(2)) return; // small packs finish before a bar helps
    int width = 30, filled = static_cast<int>(width * done / total);
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << done << "/" << total
              << " files" << (done == total ? "\n" : "") << std::flush;
}

/// What inspect checks, in order: the listing (names, links, sizes), the models, the templates; the
/// report goes to `out`. "" when all pass (the loaded bundle in `loaded`), else the fault.
std::string checkBundle(vestro::Host& host, const std::string& file, std::ostream& out,
                        std::shared_ptr<engine::ContentBundle>& loaded) {
    std::string error;
    auto entries = engine::bundle::listEntries(file, {}, error);
    if (!error.empty()) return error;
    std::uint64_t total = 0;
    std::vector<std::string> names;
    for (auto& e : entries) {
        out << e.size << "\t" << e.name << "\n";
        total += e.size;
        names.push_back(e.name);
    }
    out << entries.size() << " entries, " << total << " bytes unpacked\n";
    // Unpacked once, into a private folder of its own, for the models and then the templates.
    engine::UnpackedBundle unpacked = engine::ContentBundle::unpack(file);
    if (!unpacked.error.empty()) return unpacked.error;
    std::ostringstream models;
    if (!vestro::tools::reportModels(unpacked.folder, names, models)) {
        std::error_code ec;
        std::filesystem::remove_all(unpacked.folder, ec);
        out << models.str();
        std::string refused = models.str();
        const auto at = refused.find("REFUSED");
        return file + ": a model can't be loaded" +
               (at == std::string::npos ? std::string()
                                        : ": " + refused.substr(at, refused.find('\n', at) - at));
    }
    out << models.str();
    loaded = engine::ContentBundle::build(host.runtime(), std::move(unpacked), error);
    return loaded ? "" : error;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vestro-bundle: packs and inspects content bundles"};
    cli.require_subcommand(1);
    auto* pack = cli.add_subcommand("pack", "pack a folder (with manifest.json) into a bundle");
    std::string dir, out;
    pack->add_option("DIR", dir, "folder to pack")->required();
    pack->add_option("-o,--output", out, "bundle file to write")->required();
    auto* inspect = cli.add_subcommand("inspect", "list a bundle's entries and templates and check it loads");
    std::string file;
    inspect->add_option("FILE", file, "bundle file")->required();
    cli.set_version_flag("--version", std::string("vestro-bundle ") + VESTRO_VERSION);
    CLI11_PARSE(cli, argc, argv);

    engine::Log::setStdout(false);
    vestro::Host host;
    if (*pack) {
        const auto check = [&](const std::string& packed) {
            std::ostringstream report;
            std::shared_ptr<engine::ContentBundle> loaded;
            std::string why = checkBundle(host, packed, report, loaded);
            // Name the folder, not the temporary the pack was written to.
            for (auto at = why.find(packed); at != std::string::npos; at = why.find(packed, at + dir.size()))
                why.replace(at, packed.size(), dir);
            return why;
        };
        std::string error;
        if (!engine::bundle::pack(dir, out, error, progressBar, check)) {
            std::cerr << "vestro-bundle: " << error << "\n";
            return 1;
        }
        std::cout << "packed " << dir << " into " << out << "\n";
        return 0;
    }
    std::shared_ptr<engine::ContentBundle> bundle;
    if (std::string error = checkBundle(host, file, std::cout, bundle); !error.empty()) {
        std::cerr << "vestro-bundle: " << error << "\n";
        return 1;
    }
    std::cout << "templates:\n";
    for (auto& name : bundle->templateNames())
        printTree(*bundle->templateNamed(name), 1);
    return 0;
}
