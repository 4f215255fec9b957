/*
 * Builds object trees from JSON text, and also sets single component fields and calls component
 * operations by name. A document is parsed, its keys are checked, and a builder walks the objects
 * recursively, creating each one before its components and children. One context travels through
 * the walk and carries the current file, object path, component and field for error messages,
 * along with the asset loader and the path resolver. Deferred steps run only after the whole tree
 * stands, so they can look up objects that come later in the file. Scene parts go through the same
 * builder and share its resolvers and deferred list.
 */
#include "engine/core/scene_file.h"
#include "engine/core/field_traits.h"
#include "engine/core/internal/tree_access.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_model.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {

namespace {

// A key needs an entry here as well as code that reads it, or files using it fail to load. Being
// listed is not always enough: build() refuses "parent" unless allowParent is set.
const std::set<std::string> kObjectKeys = {"name",  "tag",  "layer",      "active",   "position", "rotation",
                                           "scale", "rect", "components", "children", "parent",   "model"};
const std::set<std::string> kRectKeys = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "size"};

// A listener list as controls write it: [{"target": ..., "call": "type.operation", ...}]. Content from a
// bundle may carry controls its own code listens to, never calls by name into the rest of the app.
bool callsOperations(const Json& value) {
    if (!value.is_array()) return false;
    return std::any_of(value.begin(), value.end(),
                       [](const Json& item) { return item.is_object() && item.contains("call"); });
}

template <class T> T readAs(const Json& j, LoadContext& ctx, const char* key) {
    T v{};
    std::string f = ctx.field;
    ctx.field = key;
    FieldTraits<T>::read(j, v, ctx);
    ctx.field = f;
    return v;
}

void readRect(SceneObject& o, const Json& r, LoadContext& ctx) {
    if (!r.is_object()) ctx.fail("\"rect\" must be an object");
    for (auto& [k, v] : r.items())
        if (!kRectKeys.count(k)) ctx.fail("unknown rect key '" + k + "'");
    RectTransform& rt = o.makeRect();
    // Both anchors are set in one call, so a missing one is filled from the rect's present value:
    // a file with only "anchorMax" leaves the minimum as it was.
    glm::vec2 amin =
        r.contains("anchorMin") ? readAs<glm::vec2>(r["anchorMin"], ctx, "anchorMin") : rt.anchorMin();
    glm::vec2 amax =
        r.contains("anchorMax") ? readAs<glm::vec2>(r["anchorMax"], ctx, "anchorMax") : rt.anchorMax();
    rt.setAnchors(amin, amax);
    if (r.contains("pivot")) rt.setPivot(readAs<glm::vec2>(r["pivot"], ctx, "pivot"));
    if (r.contains("size")) rt.setSizeDelta(readAs<glm::vec2>(r["size"], ctx, "size"));
    if (r.contains("anchoredPosition"))
        rt.setAnchoredPosition(readAs<glm::vec2>(r["anchoredPosition"], ctx, "anchoredPosition"));
}

} // namespace

struct SceneFileBuilder {
    Runtime& rt;
    LoadContext ctx;
    // One-shot: buildPart() sets it before each top object and build() clears it as soon as that
    // object's keys are checked, so a nested child with "parent" is refused.
    bool allowParent = false; // only the top objects of a scene part name their parent

    int depth = 0; // objects being built, outermost first

    /// How references resolve while objects are built in `holder` for `parent`'s tree.
    static std::function<SceneObject*(const std::string&)>
    resolverFor(SceneObject& holder, SceneObject& parent, SceneObject* fallback,
                std::function<SceneObject*(const std::string&)> earlier);
    /// The built objects join `parent`'s tree, each laid out and activated there.
    static void moveChildren(SceneObject& holder, SceneObject& parent);

    // Checks the description first, then creates the object, then the model's nodes, and then
    // applies the remaining keys. A bad name or an unknown key therefore fails before an object is
    // added to the tree.
    SceneObject& build(const Json& j, SceneObject& parent) {
        std::string saved = ctx.objectPath;
        if (!j.is_object()) ctx.fail("an object must be a JSON object");
        // Top objects are built at depth 0 and fill() adds one for each level of children, so with
        // a limit of 256 the depths 0 to 255 pass and a 257th level fails.
        if (depth >= SceneFile::kMaxNesting)
            ctx.fail("objects nest deeper than " + std::to_string(SceneFile::kMaxNesting) + " levels");
        std::string name = "New Object";
        if (j.contains("name")) {
            if (!j["name"].is_string()) ctx.fail("\"name\" must be a text");
            name = j["name"].get<std::string>();
        }
        // Nested objects extend the path of the one that contains them: "Menu 1" inside "Canvas"
        // is reported as "Canvas/Menu 1". The saved path is put back on return, so the next
        // sibling starts from the same prefix.
        ctx.objectPath = saved.empty() ? name : saved + "/" + name;
        for (auto& [k, v] : j.items())
            if (!kObjectKeys.count(k) || (k == "parent" && !allowParent)) ctx.fail("unknown key '" + k + "'");
        allowParent = false;

        // The kind of transform is chosen at creation from the presence of "rect", so readRect()
        // later finds a RectTransform and has no need to replace one.
        SceneObject& o = makeChild(parent, name, j.contains("rect"));
        // The model's nodes must exist before fill() runs, because buildChild() looks for them by
        // name and would otherwise create new objects beside them.
        if (j.contains("model")) buildModel(o, j["model"]);
        fill(o, j, j.contains("model"));
        ctx.objectPath = saved;
        return o;
    }

    SceneObject& makeChild(SceneObject& parent, const std::string& name, bool rect) {
        return TreeAccess::place(parent, std::make_unique<SceneObject>(name, rect), &rt);
    }

    void buildModel(SceneObject& o, const Json& description) {
        const SceneModelBuilder* builder = rt.service<SceneModelBuilder>();
        if (!builder || !builder->build) ctx.fail("\"model\": this runtime loads no models");
        std::string saved = ctx.field;
        ctx.field = "model";
        builder->build(o, description, ctx,
                       [this](SceneObject& parent, const std::string& name) -> SceneObject& {
                           return makeChild(parent, name, false);
                       });
        ctx.field = saved;
    }

    // The first object of that name below `o` (depth first), or null.
    static SceneObject* named(SceneObject& o, const std::string& name) {
        // A child's whole subtree is searched before its next sibling. With children A (holding X)
        // and X, looking for "X" returns the one inside A.
        for (int i = 0; i < o.childCount(); ++i) {
            SceneObject& c = *o.child(i);
            if (c.name() == name) return &c;
            if (SceneObject* found = named(c, name)) return found;
        }
        return nullptr;
    }

    // The keys of an object; under a model, a child named as one of the model's nodes adds to
    // that node (its components, pose, children) instead of becoming a new object.
    void fill(SceneObject& o, const Json& j, bool underModel) {
        fillPose(o, j);
        if (j.contains("components")) {
            if (!j["components"].is_array()) ctx.fail("\"components\" must be an array");
            for (auto& cj : j["components"])
                buildComponent(cj, o);
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) ctx.fail("\"children\" must be an array");
            ++depth;
            for (auto& ch : j["children"])
                buildChild(o, ch, underModel);
            --depth;
        }
    }

    // Tag, layer, active flag, rect and pose.
    void fillPose(SceneObject& o, const Json& j) {
        if (j.contains("tag")) o.setTag(readAs<std::string>(j["tag"], ctx, "tag"));
        if (j.contains("layer")) o.setLayer(readAs<int>(j["layer"], ctx, "layer"));
        if (j.contains("active")) TreeAccess::setActiveSelf(o, readAs<bool>(j["active"], ctx, "active"));
        if (j.contains("rect")) readRect(o, j["rect"], ctx);
        if (j.contains("position"))
            o.transform().setLocalPosition(readAs<glm::vec3>(j["position"], ctx, "position"));
        if (j.contains("rotation"))
            o.transform().setLocalEulerAngles(readAs<glm::vec3>(j["rotation"], ctx, "rotation"));
        if (j.contains("scale")) o.transform().setLocalScale(readAs<glm::vec3>(j["scale"], ctx, "scale"));
    }

    // Under a model, a child whose name is found adds to that object; otherwise a new one is
    // built. The search covers all that already hangs below `o`, so of two new children both
    // called "Lamp", the second finds the first and adds to it. Below a new object without a
    // "model" of its own, matching stops.
    void buildChild(SceneObject& o, const Json& ch, bool underModel) {
        SceneObject* node = underModel && ch.is_object() && ch.contains("name") && ch["name"].is_string()
                                ? named(o, ch["name"].get<std::string>())
                                : nullptr;
        if (!node) {
            build(ch, o);
            return;
        }
        std::string saved = ctx.objectPath;
        // The match may lie several levels below `o`, so the path is taken from the node itself
        // instead of being extended by one name.
        ctx.objectPath = node->path();
        for (auto& [k, v] : ch.items())
            if (!kObjectKeys.count(k) || k == "parent" || k == "model" || k == "rect")
                ctx.fail("unknown key '" + k + "' for a model's node");
        fill(*node, ch, true);
        ctx.objectPath = saved;
    }

    void buildComponent(const Json& cj, SceneObject& o) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            ctx.fail("a component needs a \"type\" text");
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = rt.types().find(type);
        ctx.component = type;
        if (!info) ctx.fail("unknown component type '" + type + "'");
        if (ctx.contentOnly && !rt.types().isBundleType(type))
            ctx.fail("component type '" + type + "' is not content and can't come from a bundle");
        if (!info->create) ctx.fail("component type '" + type + "' can't be created from a file");
        auto c = info->create();
        // The component has its owner before its fields are read. On an active object
        // addComponent() would deliver the create hook at this point, with no field set yet, so
        // building needs a tree that is not active.
        Component& comp = o.addComponent(std::move(c), info);
        for (auto& [key, value] : cj.items()) {
            if (key == "type") continue;
            ctx.field = key;
            if (key == "enabled") {
                if (!value.is_boolean()) ctx.fail("expected true or false");
                comp.setEnabled(value.get<bool>());
                continue;
            }
            if (ctx.contentOnly && callsOperations(value))
                ctx.fail("a bundle's controls can't call operations by name");
            const FieldInfo* f = info->field(key);
            if (!f) ctx.fail("unknown field");
            f->read(comp, value, ctx);
        }
        ctx.field.clear();
        ctx.component.clear();
    }
};

namespace {
Json parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneLoadError(path + ": can't be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return SceneFile::parseText(ss.str(), path);
}

LoadContext baseContext(Runtime& rt, const std::string& label, const std::string& baseFolder) {
    LoadContext ctx;
    ctx.file = label;
    ctx.baseFolder = baseFolder;
    ctx.loadAsset = [&rt, baseFolder](std::type_index t, const Json& j, std::string& err) {
        return rt.loadAsset(t, j, baseFolder, err);
    };
    return ctx;
}
} // namespace

Json SceneFile::parseText(const std::string& text, const std::string& label) {
    struct TooDeep {};
    try {
        return Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            // Throwing from the callback ends the parse at once, before deeper values are built;
            // returning true keeps the value.
            if (depth > kMaxNesting) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw SceneLoadError(label + ": nests arrays and objects deeper than " + std::to_string(kMaxNesting) +
                             " levels");
    } catch (const Json::exception& e) {
        // Not only syntax: a number like 1e999 is refused as out of range.
        throw SceneLoadError(label + ": not valid JSON: " + e.what());
    }
}

std::unique_ptr<Scene> SceneFile::load(Runtime& rt, const std::string& path) {
    Json doc = parseFile(path);
    return fromJson(rt, doc, path, std::filesystem::path(path).parent_path().string());
}

namespace {
/// The scene's name: its "name", else the file's name without its extensions.
std::string sceneName(const Json& doc, const std::string& label) {
    if (!doc.is_object()) throw SceneLoadError(label + ": a scene file must be a JSON object");
    for (auto& [k, v] : doc.items())
        if (k != "name" && k != "objects" && k != "templates" && k != "parts")
            throw SceneLoadError(label + ": unknown key '" + k + "'");
    // Two stems remove two extensions: "scenes/menu.scene.json" gives "menu". A name with one
    // extension is unaffected by the second call.
    std::string name = std::filesystem::path(label).stem().stem().string();
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) throw SceneLoadError(label + ": \"name\" must be a text");
        name = doc["name"].get<std::string>();
    }
    return name;
}

/// Paths and template names in the scene resolve against its objects, then its templates.
void resolveInScene(LoadContext& ctx, Scene* s) {
    // The lambdas hold a bare Scene pointer, so they are valid only while the scene lives;
    // fromJson() needs them up to its last deferred step.
    ctx.resolvePath = [s](const std::string& p) -> SceneObject* {
        std::string_view v(p);
        while (!v.empty() && v.front() == '/')
            v.remove_prefix(1);
        if (auto* o = s->root().findChild(v)) return o;
        return s->templates().findChild(v);
    };
    ctx.resolveTemplate = [s](const std::string& n) { return s->findTemplate(n); };
}

/// A part: more templates and objects from a file of its own, each top object under a "parent" path.
/// Its assets are found beside the part file, wherever the scene that names it lies.
void buildPart(SceneFileBuilder& b, Scene& scene, const std::string& partFile) {
    Json part = parseFile(partFile);
    if (!part.is_object()) throw SceneLoadError(partFile + ": a scene part must be a JSON object");
    for (auto& [k, v] : part.items())
        if (k != "objects" && k != "templates") throw SceneLoadError(partFile + ": unknown key '" + k + "'");
    b.ctx.file = partFile;
    // Only the folder and the asset loader are swapped and later put back. The resolvers and the
    // deferred list stay the scene's own, so a part can refer to objects in the scene and in other
    // parts.
    const std::string sceneFolder = b.ctx.baseFolder;
    auto sceneAssets = b.ctx.loadAsset;
    const LoadContext partContext =
        baseContext(b.rt, partFile, std::filesystem::path(partFile).parent_path().string());
    b.ctx.baseFolder = partContext.baseFolder;
    b.ctx.loadAsset = partContext.loadAsset;
    for (auto& tj : part.value("templates", Json::array()))
        b.build(tj, scene.templates());
    for (auto& oj : part.value("objects", Json::array())) {
        SceneObject* parent = &scene.root();
        if (oj.is_object() && oj.contains("parent")) {
            if (!oj["parent"].is_string()) b.ctx.fail("\"parent\" must be an object path");
            // The parent must already be built: it may come from the scene's own objects, an
            // earlier part or an earlier entry of this part, but not from a later one.
            parent = scene.root().findChild(oj["parent"].get<std::string>());
            if (!parent) b.ctx.fail("no parent object at path '" + oj["parent"].get<std::string>() + "'");
        }
        b.allowParent = true;
        b.build(oj, *parent);
    }
    b.ctx.baseFolder = sceneFolder;
    b.ctx.loadAsset = std::move(sceneAssets);
}

void buildParts(SceneFileBuilder& b, Scene& scene, const Json& doc, const std::string& label,
                const std::string& baseFolder) {
    if (!doc.contains("parts")) return;
    if (!doc["parts"].is_array()) throw SceneLoadError(label + ": \"parts\" must be an array");
    for (auto& pj : doc["parts"]) {
        if (!pj.is_string()) throw SceneLoadError(label + ": a part is a file name");
        buildPart(b, scene, (std::filesystem::path(baseFolder) / pj.get<std::string>()).string());
    }
    b.ctx.file = label;
}
} // namespace

std::unique_ptr<Scene> SceneFile::fromJson(Runtime& rt, const Json& doc, const std::string& label,
                                           const std::string& baseFolder) {
    auto scene = std::make_unique<Scene>(rt, sceneName(doc, label));
    std::vector<std::function<void()>> deferred;
    SceneFileBuilder b{rt, baseContext(rt, label, baseFolder), false};
    b.ctx.deferred = &deferred;
    resolveInScene(b.ctx, scene.get());
    // Templates come first, so they are in place when objects are read; parts follow both, because
    // they attach to objects built here.
    for (const char* key : {"templates", "objects"}) {
        if (!doc.contains(key)) continue;
        if (!doc[key].is_array()) throw SceneLoadError(label + ": \"" + key + "\" must be an array");
        SceneObject& holder = std::string(key) == "templates" ? scene->templates() : scene->root();
        for (auto& oj : doc[key])
            b.build(oj, holder);
    }
    buildParts(b, *scene, doc, label, baseFolder);
    // The list must not grow while it runs: a step that appended to it would invalidate this
    // loop's iterators.
    for (auto& step : deferred)
        step();
    return scene;
}

// Works in three stages: build into a private holder, run the deferred steps there, then move the
// result. If building or a step throws, the holder destroys what was built and none of it has
// reached `parent`.
void SceneFile::buildObjects(Runtime& rt, SceneObject& parent, const Json& objects, LoadContext ctx,
                             SceneObject* fallback) {
    if (!objects.is_array()) ctx.fail("objects must be an array");
    // Build in a holder outside any live scene, so nothing runs before every reference is set.
    SceneObject holder("", false);
    TreeAccess::makeHiddenRoot(holder, rt, nullptr);
    std::vector<std::function<void()>> deferred;
    ctx.deferred = &deferred;
    // The former resolver is copied and becomes the last resort of the new one. The new one refers
    // to the local holder, so it must not be used after this function returns.
    ctx.resolvePath = SceneFileBuilder::resolverFor(holder, parent, fallback, ctx.resolvePath);
    // The builder takes a copy of the context, so the list and the resolver have to be set before
    // this line. allowParent stays false, so "parent" is refused here.
    SceneFileBuilder b{rt, ctx};
    for (auto& oj : objects)
        b.build(oj, holder);
    for (auto& step : deferred)
        step();
    SceneFileBuilder::moveChildren(holder, parent);
}

std::function<SceneObject*(const std::string&)>
SceneFileBuilder::resolverFor(SceneObject& holder, SceneObject& parent, SceneObject* fallback,
                              std::function<SceneObject*(const std::string&)> earlier) {
    // What was just built first, then the tree it joins, then the fallback, then what resolved before.
    return [&holder, &parent, fallback, earlier](const std::string& p) -> SceneObject* {
        std::string_view v(p);
        while (!v.empty() && v.front() == '/')
            v.remove_prefix(1);
        if (auto* o = holder.findChild(v)) return o;
        if (auto* o = TreeAccess::treeTop(parent).findChild(v)) return o;
        if (fallback)
            if (auto* o = fallback->findChild(v)) return o;
        return earlier ? earlier(p) : nullptr;
    };
}

void SceneFileBuilder::moveChildren(SceneObject& holder, SceneObject& parent) {
    // Detaching shortens the list, so taking child 0 until none is left visits every object;
    // counting an index up would skip every second one.
    while (holder.childCount() > 0) {
        SceneObject& o = TreeAccess::place(parent, TreeAccess::detach(*holder.child(0)), holder.runtime());
        // Layout is redone under the new parent before refreshActive(), which may deliver create
        // and enable hooks that look at the rect.
        if (auto* r = o.rectTransform()) r->relayout();
        TreeAccess::refreshActive(o);
    }
}

// The context is filled in before the checks so that their messages can name the object, component
// and field. Deferred steps finish before the call returns.
void SceneFile::setField(Runtime& rt, Component& c, const std::string& field, const Json& value) {
    const TypeInfo* info = c.typeInfo();
    LoadContext ctx = baseContext(rt, "(set)", "");
    ctx.objectPath = c.object().path();
    ctx.component = c.typeName();
    ctx.field = field;
    if (!info) ctx.fail("the component type is not registered");
    const FieldInfo* f = info->field(field);
    if (!f) ctx.fail("unknown field");
    std::vector<std::function<void()>> deferred;
    ctx.deferred = &deferred;
    ctx.resolvePath = [&rt](const std::string& p) { return rt.find(p, true); };
    ctx.resolveTemplate = [&rt](const std::string& n) { return rt.scene().findTemplate(n); };
    f->read(c, value, ctx);
    for (auto& step : deferred)
        step();
}

Value valueFromJson(Runtime& rt, const Json& j, SceneObject* pathRoot) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    // Integers are tested first because is_number() is true for them too: 3 becomes a
    // std::int64_t, while 2.5 and 3.0 become doubles.
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        std::string p = j["ref"].get<std::string>();
        SceneObject* o = pathRoot ? pathRoot->findChild(p) : nullptr;
        if (!o) o = rt.find(p, true);
        if (!o) throw OperationError("no object at path '" + p + "'");
        return Ref<SceneObject>(o);
    }
    throw OperationError("can't use " + preview(j) + " as an argument");
}

// Tries the forms in turn: none, @path, JSON, and bare text. So 3 gives a number, "3" in quotes
// gives a text, and Menu, which is not JSON, comes back as it stands. An array parses as JSON, so
// it is an error and not a text.
Value parseValueText(Runtime& rt, const std::string& text) {
    if (text == "none" || text == "null") return {};
    if (!text.empty() && text[0] == '@') {
        SceneObject* o = rt.find(text.substr(1), true);
        if (!o) throw OperationError("no object at path '" + text.substr(1) + "'");
        return Ref<SceneObject>(o);
    }
    try {
        return valueFromJson(rt, Json::parse(text));
    } catch (const Json::parse_error&) {
        return text; // a bare word is a text
    }
}

Value callOperation(SceneObject& target, const std::string& typeDotOperation,
                    const std::vector<Value>& args) {
    // The last dot splits the name, so a type may contain dots itself: "ui.button.press" means
    // type "ui.button" and operation "press".
    auto dot = typeDotOperation.rfind('.');
    if (dot == std::string::npos)
        throw OperationError("'" + typeDotOperation + "' is not of the form type.operation");
    std::string type = typeDotOperation.substr(0, dot), op = typeDotOperation.substr(dot + 1);
    for (auto& c : target.components()) {
        if (c->isBeingDestroyed()) continue;
        const TypeInfo* info = c->typeInfo();
        if (!info || !info->is(type)) continue;
        // The first matching component decides: if it lacks the operation, the call fails without
        // trying the next one.
        const OperationInfo* o = info->operation(op, static_cast<int>(args.size()));
        if (!o) {
            // A second lookup without the count separates a wrong number of arguments from an
            // unknown operation.
            if (info->operation(op))
                throw OperationError(type + "." + op + " does not take " + std::to_string(args.size()) +
                                     " argument(s)");
            throw OperationError(type + " has no operation '" + op + "'");
        }
        return o->call(*c, args);
    }
    throw OperationError("no component '" + type + "' on '" + target.path() + "'");
}

} // namespace engine
