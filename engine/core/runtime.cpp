#include "engine/core/runtime.h"

#include "engine/core/asset_confinement.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace engine {

namespace {
Runtime* gCurrent = nullptr;

Task destroyLater(Runtime* rt, Ref<SceneObject> target, float delay) {
    co_await seconds(delay);
    if (target) rt->destroy(*target);
}

constexpr int kFixed = 0, kFrame = 1, kLate = 2, kGui = 3;
constexpr std::uint32_t kSlotHook[4] = {Component::FixedStepHook, Component::FrameHook,
                                        Component::LateFrameHook, Component::GuiHook};
} // namespace

Runtime::Runtime() {
    gCurrent = this;
    persistent_ = std::make_unique<Scene>(*this, "persistent");
    persistent_->goLive();
    scene_ = std::make_unique<Scene>(*this, "empty");
    scene_->goLive();
}

Runtime::~Runtime() {
    tearingDown_ = true;
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        if (!s) continue;
        for (SceneObject* o : s->rootObjects())
            destroyNow(*o);
    }
    scene_.reset();
    persistent_.reset();
    for (auto& fn : teardown_)
        fn();
    pendingSubsystems_.clear();
    subsystems_.clear();
    services_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::current() {
    if (!gCurrent) throw std::logic_error("no runtime is running");
    return *gCurrent;
}

Runtime* Runtime::currentOrNull() {
    return gCurrent;
}

Subsystem& Runtime::addSubsystem(std::unique_ptr<Subsystem> s) {
    Subsystem& ref = *s;
    // The frame walks subsystems_; one added meanwhile waits until the frame is over.
    (inFrame_ ? pendingSubsystems_ : subsystems_).push_back(std::move(s));
    return ref;
}

// --- scenes ---

std::string Runtime::sceneFile(const std::string& nameOrFile) const {
    namespace fs = std::filesystem;
    if (nameOrFile.ends_with(".json")) return fs::exists(nameOrFile) ? nameOrFile : "";
    if (sceneFolder_.empty()) return "";
    fs::path p = fs::path(sceneFolder_) / (nameOrFile + ".scene.json");
    return fs::exists(p) ? p.string() : "";
}

Scene& Runtime::loadSceneNow(const std::string& nameOrFile) {
    std::string file = sceneFile(nameOrFile);
    if (file.empty())
        throw SceneLoadError("no scene named '" + nameOrFile + "'" +
                             (sceneFolder_.empty() ? "" : " in " + sceneFolder_));
    return activateScene(SceneFile::load(*this, file));
}

Scene& Runtime::activateScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        for (SceneObject* o : scene_->rootObjects())
            destroyNow(*o);
    }
    scene_ = std::move(next);
    scene_->goLive();
    return *scene_;
}

std::shared_ptr<SceneLoadOperation> Runtime::loadSceneInBackground(const std::string& nameOrFile) {
    std::string file = sceneFile(nameOrFile);
    auto op = std::make_shared<SceneLoadOperation>(file.empty() ? nameOrFile + " (no such scene)" : file);
    backgroundLoads_.push_back(op);
    return op;
}

void Runtime::finishBackgroundLoads() {
    auto loads = std::move(backgroundLoads_);
    backgroundLoads_.clear();
    for (auto& op : loads) {
        if (op->isDone()) { // failed on the worker
            Log::write(op->error());
            continue;
        }
        if (!op->parsed()) {
            backgroundLoads_.push_back(op);
            continue;
        }
        if (op->worker_.joinable()) op->worker_.join();
        try {
            std::string folder = std::filesystem::path(op->file()).parent_path().string();
            activateScene(SceneFile::fromJson(*this, op->doc_, op->file(), folder));
            op->finish(true, "");
        } catch (const SceneLoadError& e) {
            Log::write(e.what());
            op->finish(false, e.what());
        }
        op->doc_ = Json();
    }
}

SceneObject* Runtime::find(std::string_view nameOrPath, bool includeInactive) const {
    if (auto* o = scene_->find(nameOrPath, includeInactive)) return o;
    return persistent_->find(nameOrPath, includeInactive);
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    if (auto* o = scene_->findWithTag(tag)) return o;
    return persistent_->findWithTag(tag);
}

std::string Runtime::assetPath(const std::string& baseFolder, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative() && !baseFolder.empty()) p = std::filesystem::path(baseFolder) / p;
    std::string resolved = p.lexically_normal().string();
    return AssetConfinement::allows(resolved) ? resolved : std::string(); // content stays in its folder
}

std::shared_ptr<void> Runtime::loadAsset(std::type_index type, const Json& description,
                                         const std::string& baseFolder, std::string& error) const {
    auto it = assetLoaders_.find(type);
    if (it == assetLoaders_.end()) {
        error = std::string("no loader for assets of type ") + type.name();
        return nullptr;
    }
    return it->second(description, baseFolder, error);
}

// --- objects ---

namespace {
void copyRectLayout(const SceneObject& from, SceneObject& to) {
    const RectTransform* a = from.rectTransform();
    RectTransform& b = to.makeRect();
    b.setAnchors(a->anchorMin(), a->anchorMax());
    b.setPivot(a->pivot());
    b.setSizeDelta(a->sizeDelta());
    b.setAnchoredPosition(a->anchoredPosition());
}

} // namespace

std::unique_ptr<SceneObject> Runtime::cloneTree(const SceneObject& src, RemapContext& map,
                                                std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto copy = std::make_unique<SceneObject>(src.name(), src.rectTransform() != nullptr);
    copy->setTag(src.tag());
    copy->setLayer(src.layer());
    if (!src.activeSelf()) copy->setActive(false);
    Transform& t = copy->transform();
    t.setLocalPosition(src.transform().localPosition());
    t.setLocalRotation(src.transform().localRotation());
    t.setLocalScale(src.transform().localScale());
    if (src.rectTransform()) copyRectLayout(src, *copy);
    map.objects[&src] = copy.get();
    for (auto& c : src.components()) {
        if (c->isBeingDestroyed()) continue;
        const TypeInfo* type = c->typeInfo() ? c->typeInfo() : types_.typeOf(*c);
        if (!type || !type->create) {
            Log::write("Component " + c->typeName() + " on '" + src.path() +
                       "' is not registered and is left out of the copy");
            continue;
        }
        auto nc = type->create();
        nc->setEnabled(c->enabled());
        Component& placed = copy->addComponent(std::move(nc), type);
        pairs.emplace_back(c.get(), &placed);
    }
    for (int i = 0; i < src.childCount(); ++i) {
        const SceneObject* ch = src.child(i);
        if (ch->isBeingDestroyed()) continue;
        auto cc = cloneTree(*ch, map, pairs);
        SceneObject* raw = cc.get();
        copy->children_.push_back(std::move(cc));
        raw->parent_ = copy.get();
    }
    return copy;
}

SceneObject& Runtime::instantiate(const SceneObject& original, SceneObject* parent) {
    RemapContext map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto copy = cloneTree(original, map, pairs);
    for (auto& [src, dst] : pairs)
        for (auto& f : dst->typeInfo()->fields)
            f.copy(*src, *dst, map);
    SceneObject* target = parent ? parent : &scene_->root();
    SceneObject* raw = copy.get();
    target->attachChild(std::move(copy));
    raw->runtime_ = this;
    raw->setSceneRecursive(target->scene_);
    if (auto* r = raw->rectTransform()) r->relayout();
    raw->refreshActive();
    return *raw;
}

void Runtime::destroy(SceneObject& object, float delaySeconds) {
    if (object.hiddenRoot_ || object.destroying_) return;
    if (delaySeconds > 0) {
        tasks_.start(destroyLater(this, Ref<SceneObject>(object), delaySeconds), nullptr);
        return;
    }
    object.visit([](SceneObject& o) {
        o.destroying_ = true;
        for (auto& c : o.components_)
            c->stopAllTasks();
    });
    destroyQueue_.emplace_back(object);
}

void Runtime::destroy(Component& component) {
    if (component.destroying_) return;
    component.destroying_ = true;
    component.stopAllTasks();
    destroyComponents_.emplace_back(component);
}

void Runtime::destroyNow(SceneObject& o) {
    o.visit([this](SceneObject& x) {
        x.destroying_ = true;
        std::vector<Component*> comps;
        for (auto& c : x.components_)
            comps.push_back(c.get());
        for (Component* c : comps) {
            c->stopAllTasks();
            deliverDisable(*c);
            if (c->created_ && !c->destroyedDelivered_) {
                c->destroyedDelivered_ = true;
                guarded(*c, "onDestroy", [c] { c->onDestroy(); });
            }
            c->destroying_ = true;
            componentGone(*c);
        }
    });
    o.activeInScene_ = false;
    auto owned = o.detach();
    owned.reset();
}

void Runtime::processDestroyed() {
    for (int round = 0; round < 8 && (!destroyQueue_.empty() || !destroyComponents_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            deliverDisable(*c);
            if (c->created_ && !c->destroyedDelivered_) {
                c->destroyedDelivered_ = true;
                guarded(*c, "onDestroy", [c] { c->onDestroy(); });
            }
            componentGone(*c);
            auto& list = c->owner_->components_;
            std::erase_if(list, [c](auto& p) { return p.get() == c; });
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects)
            if (SceneObject* o = ref.get()) destroyNow(*o);
    }
}

// --- lifecycle plumbing ---

void Runtime::deliverCreate(Component& c) {
    if (c.created_ || c.destroying_) return;
    c.created_ = true;
    guarded(c, "onCreate", [&c] { c.onCreate(); });
}

void Runtime::deliverEnable(Component& c) {
    if (!c.created_ || !c.enabled_ || c.enabledDelivered_ || c.destroying_ || !c.owner_->activeInScene())
        return;
    c.enabledDelivered_ = true;
    guarded(c, "onEnable", [&c] { c.onEnable(); });
    if (!c.started_ && !c.startPending_) {
        c.startPending_ = true;
        pendingStart_.push_back(&c);
    }
    updateTicking(c);
}

void Runtime::deliverDisable(Component& c) {
    if (!c.enabledDelivered_) return;
    c.enabledDelivered_ = false;
    guarded(c, "onDisable", [&c] { c.onDisable(); });
    updateTicking(c);
}

void Runtime::updateTicking(Component& c) {
    bool tick = c.started_ && c.enabledDelivered_ && !c.destroying_;
    for (int k = 0; k < 4; ++k) {
        if (!(c.hooks_ & kSlotHook[k])) continue;
        if (tick && c.slots_[k] < 0) {
            c.slots_[k] = static_cast<int>(ticking_[k].size());
            ticking_[k].push_back(&c);
        } else if (!tick && c.slots_[k] >= 0) {
            ticking_[k][static_cast<std::size_t>(c.slots_[k])] = nullptr;
            c.slots_[k] = -1;
            holes_[k] = true;
        }
    }
}

void Runtime::componentGone(Component& c) {
    updateTicking(c);
    if (c.startPending_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
        c.startPending_ = false;
    }
}

void Runtime::runStarts() {
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : list) {
            if (!c) continue;
            c->startPending_ = false;
            if (c->started_ || c->destroying_ || !c->enabledDelivered_) continue;
            c->started_ = true;
            guarded(*c, "onStart", [c] { c->onStart(); });
            updateTicking(*c);
        }
    }
}

void Runtime::runList(int slot, void (Component::*hook)(), const char* name) {
    auto& list = ticking_[slot];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            (c->*hook)();
        } catch (...) {
            guarded(*c, name, [] { throw; });
        }
    }
    if (holes_[slot]) compact(slot);
}

void Runtime::compact(int slot) {
    auto& list = ticking_[slot];
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[i]->slots_[slot] = static_cast<int>(out);
        list[out++] = list[i];
    }
    list.resize(out);
    holes_[slot] = false;
}

void Runtime::guiPass() {
    runList(kGui, &Component::onGui, "onGui");
}

// --- the frame ---

void Runtime::frame() {
    inFrame_ = true;
    // 1. time and input
    clock_.beginFrame();
    input_.beginFrame();
    for (auto& s : subsystems_)
        s->beginFrame(*this);
    // 2. starts
    runStarts();
    // 3. fixed steps
    const double fdt = clock_.fixedDeltaTime();
    fixedAccumulator_ += clock_.deltaTime();
    int steps = 0;
    while (fixedAccumulator_ + 1e-6 >= fdt && steps < 8) {
        runList(kFixed, &Component::onFixedStep, "onFixedStep");
        for (auto& s : subsystems_)
            s->fixedStep(*this, static_cast<float>(fdt));
        for (auto& s : subsystems_)
            s->afterFixedStep(*this);
        tasks_.runFixedStep();
        fixedAccumulator_ -= fdt;
        ++steps;
    }
    if (fixedAccumulator_ >= fdt) fixedAccumulator_ = 0; // too far behind: drop what can't be caught up
    // 4. frame tick, tasks, animation, late tick
    runList(kFrame, &Component::onFrame, "onFrame");
    tasks_.runDue();
    for (auto& s : subsystems_)
        s->animate(*this);
    runList(kLate, &Component::onLateFrame, "onLateFrame");
    for (auto& s : subsystems_)
        s->lateFrame(*this);
    // 5. rendering, UI, immediate-mode GUI
    for (auto& s : subsystems_)
        s->render(*this);
    bool guiRun = false;
    for (auto& s : subsystems_)
        guiRun = s->gui(*this) || guiRun;
    if (!guiRun) guiPass();
    // 6. end of frame
    tasks_.runEndOfFrame();
    for (auto& s : subsystems_)
        s->endFrame(*this);
    // 7. removals and scene change
    processDestroyed();
    inFrame_ = false;
    for (auto& s : pendingSubsystems_)
        subsystems_.push_back(std::move(s));
    pendingSubsystems_.clear();
    if (!backgroundLoads_.empty()) finishBackgroundLoads();
    if (!pendingScene_.empty()) {
        std::string next = std::move(pendingScene_);
        pendingScene_.clear();
        try {
            loadSceneNow(next);
        } catch (const SceneLoadError& e) {
            Log::write(e.what());
        }
    }
}

} // namespace engine
