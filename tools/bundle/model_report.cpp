/*
 * Writes a readable report on the models among a bundle's unpacked entries. Each one is loaded,
 * the joints of all its skins are gathered into one set, and the node tree is printed from its
 * roots with the joints marked, followed by skins, clips and the loader's warnings. A model that
 * fails to load gets a REFUSED line and makes the result false, but the ones after it are still
 * reported. Warnings don't change the result.
 */
#include "tools/bundle/model_report.h"

#include "engine/render/gltf_loader.h"

#include <filesystem>
#include <set>

namespace vestro::tools {
namespace {

// The comparison is case-sensitive, so "ship.GLB" does not count as a model.
bool isModel(const std::string& name) {
    const std::string ext = std::filesystem::path(name).extension().string();
    return ext == ".glb" || ext == ".gltf";
}

// The node must be a valid index into the model's nodes. Roots start at four spaces and each level
// adds two.
void printNode(const engine::ModelScene& m, int node, const std::set<int>& joints, int depth,
               std::ostream& out) {
    const engine::ModelNode& n = m.nodes[std::size_t(node)];
    out << std::string(std::size_t(depth) * 2 + 4, ' ') << n.name;
    if (joints.count(node)) out << "  (joint)";
    // A node's mesh can be split into several primitives, so their triangles are summed; a
    // negative skin index means an unskinned mesh.
    std::size_t triangles = 0;
    for (const engine::ModelPrimitive& p : n.primitives)
        triangles += p.mesh->triangleCount();
    if (!n.primitives.empty())
        out << "  [" << (n.skin >= 0 ? "skinned mesh, " : "mesh, ") << triangles << " triangles]";
    out << "\n";
    for (int c : n.children)
        printNode(m, c, joints, depth + 1, out);
}

} // namespace

bool reportModels(const std::string& folder, const std::vector<std::string>& entries, std::ostream& out) {
    bool ok = true;
    for (const std::string& name : entries) {
        if (!isModel(name)) continue;
        engine::ModelScene m;
        // The loader reports a refusal by throwing, so the catch is what lets the loop go on to
        // the next entry.
        try {
            m = engine::loadGltfFile((std::filesystem::path(folder) / name).string());
        } catch (const std::exception& e) {
            out << "model " << name << ": REFUSED: " << e.what() << "\n";
            ok = false;
            continue;
        }
        std::set<int> joints;
        for (const engine::ModelSkin& s : m.skins)
            joints.insert(s.joints.begin(), s.joints.end());
        out << "model " << name << ": " << m.nodes.size() << " nodes, " << m.triangleCount() << " triangles, "
            << m.skins.size() << " skins, " << m.clips.size() << " clips\n  nodes:\n";
        for (int r : m.roots)
            printNode(m, r, joints, 0, out);
        for (const engine::ModelSkin& s : m.skins)
            out << "  skin " << (s.name.empty() ? "(unnamed)" : s.name) << ": " << s.joints.size()
                << " joints (at most " << engine::kMaxSkinJoints << ")\n";
        for (const engine::ClipPtr& c : m.clips)
            out << "  clip " << c->name << ": " << c->length << " s, " << c->tracks.size() << " tracks\n";
        for (const std::string& w : m.warnings)
            out << "  warning: " << w << "\n";
    }
    return ok;
}

} // namespace vestro::tools
