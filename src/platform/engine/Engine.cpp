/*
 * Keeps game objects and their components from creation to removal and drives them frame by frame.
 * An object starts in owned_ and joins objectList_ once live; waking its components then leads
 * through setLiveComponent, which fills the hook lists and the start queue that frame works
 * through. Since a hook may create, switch off or destroy things, hook lists are walked by index
 * and get null holes instead of erasures, and lists of objects kept across hooks hold Refs that
 * are looked up again. Destroy requests are queued and carried out late in the frame, so pointers
 * stay usable until then.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <fstream>

#include "platform/engine/EngineInternal.h"
#include "platform/engine/FileText.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Settings.h"

namespace eng {

namespace {
// Every engine alive, oldest first, and the live one among them. Main thread only.
std::vector<Engine*>& liveEngines() {
    // A function-local static is built on first use, so an engine made during static
    // initialisation still finds it ready.
    static std::vector<Engine*> engines;
    return engines;
}
Engine* gCurrent = nullptr;
// Tolerance in seconds for clock values built up by repeated addition, where rounding can leave a
// sum just short of its target and cost an extra frame or step.
constexpr double kTimeSlack = 1e-6;

// `root` and everything below it; every parent comes before its children.
std::vector<GameObject*> subtree(GameObject& root) {
    // Depth first with an explicit stack. Taking from the back yields siblings last to first: a
    // root with children A, B gives root, B, A. Callers may rely on parents before children, not
    // on sibling order.
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        for (Transform* t : o->transform().children()) stack.push_back(&t->gameObject());
    }
    return all;
}
}  // namespace

Engine& Engine::current() {
    assert(gCurrent && "no engine is running");
    return *gCurrent;
}
bool Engine::exists() {
    return gCurrent != nullptr;
}
void Engine::makeCurrent() {
    gCurrent = this;
}
Engine* Engine::ofRun(uint64_t runNumber) {
    for (Engine* e : liveEngines())
        if (e->runNumber_ == runNumber) return e;
    return nullptr;
}
RunState& liveRunState() {
    return Engine::current().runState();
}
// For code that may run while no engine exists; liveRunState asserts in that case.
RunState* liveRunStateIfAny() {
    return gCurrent ? &gCurrent->runState() : nullptr;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
    // Counted up before use, so the first engine is 1 and the member's initial 0 matches no
    // finished engine in ofRun.
    static uint64_t runs = 0;
    runNumber_ = ++runs;
    liveEngines().push_back(this);
    gCurrent = this;
    // The game's defaults, under what the installation and the command line set.
    if (!options_.assetsDir.empty())
        config_.loadFileIfPresent(options_.assetsDir / "config" / "defaults.json");
    for (const auto& [key, value] : options_.config.values()) config_.set(key, value);
    settings_ = options_.settingsFile.empty() ? std::make_unique<Settings>()
                                              : std::make_unique<Settings>(options_.settingsFile);
    // Objects created before any scene is loaded need a scene to belong to; this nameless one
    // takes handle 2.
    scene_.handle = nextSceneHandle_++;
    scene_.name = "";
    loadBuildList();
}

Engine::~Engine() {
    gCurrent = this;  // the hooks and destructors below belong to this run
    // Subsystems shut down first, while every object and every other subsystem is still there to
    // be reached.
    forEachSystem([&](Subsystem& s) { s.shutdown(*this); });
    // Tear down every object with its hooks, surviving ones included, then the subsystems.
    std::vector<GameObject*> roots;
    for (GameObject* o : objectList_)
        if (o && !o->transform_.parent_) roots.push_back(o);
    // Refs, because an onDestroy run for one root may remove another root further down the list.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (GameObject* o = r.get()) destroyNow(*o);
    // What is left did not pass through the loop above, such as staged objects and anything an
    // onDestroy created.
    owned_.clear();
    objectList_.clear();
    // After the hooks, so that settings changed in an onDestroy are still written.
    settings_->saveIfDirty();
    systems_.clear();
    std::erase(liveEngines(), this);
    gCurrent = liveEngines().empty() ? nullptr : liveEngines().back();
}

// ---- objects --------------------------------------------------------------------------------

GameObject* Engine::newObject(std::string name, bool live) {
    auto up = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* o = up.get();
    // The object's place in owned_, kept up to date so that removal needs no search.
    o->listIndex_ = static_cast<int>(owned_.size());
    owned_.push_back(std::move(up));
    if (live) registerLive(*o, scene_.handle);
    return o;
}

// Only sets flags and lists the object; no hook runs until callAwakeAndEnable. The parent must be
// registered first, because its active flag is read here.
void Engine::registerLive(GameObject& o, int sceneHandle) {
    o.live_ = true;
    o.scene_ = sceneHandle;
    objectList_.push_back(&o);
    GameObject* parent = o.parentObject();
    o.activeInHierarchy_ = o.activeSelf_ && (!parent || parent->activeInHierarchy_);
}

GameObject* Engine::createObject(std::string name) {
    makeCurrent();
    GameObject* o = newObject(std::move(name), true);
    return o;
}

// Drops an object that never went live, without running hooks. Live objects are refused and have
// to go through destroy.
void Engine::discardStaged(GameObject* obj) {
    if (!obj || obj->live_) return;
    if (Transform* p = obj->transform_.parent_) std::erase(p->children_, &obj->transform_);
    // The children are cut loose, not freed: they stay in owned_ as roots, so dropping a whole
    // tree takes a call for each object.
    for (Transform* c : obj->transform_.children_) {
        c->parent_ = nullptr;
        c->invalidate();
    }
    const int idx = obj->listIndex_;
    if (idx >= 0 && static_cast<size_t>(idx) < owned_.size() &&
        owned_[static_cast<size_t>(idx)].get() == obj) {
        // Swap with the last entry and pop. With five objects and idx 2, the one at 4 moves to 2,
        // has its listIndex_ corrected to 2, and four remain. The order of owned_ therefore means
        // nothing.
        std::swap(owned_[static_cast<size_t>(idx)], owned_.back());
        owned_[static_cast<size_t>(idx)]->listIndex_ = idx;
        owned_.pop_back();
    }
}

Component* Engine::addComponentTo(GameObject& obj, const TypeInfo& type) {
    makeCurrent();
    if (!type.create) {
        Log::error("component type " + type.name + " cannot be added");
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    Component* raw = c.get();
    raw->object_ = &obj;
    raw->type_ = &type;
    obj.components_.push_back(std::move(c));
    // On a staged or inactive object the component is only attached; its awake comes when the
    // object is woken or activated.
    if (obj.live_ && obj.activeInHierarchy_) {
        raw->awoken_ = true;
        raw->awake();
        // Checked again because awake may have disabled the component, deactivated the object or
        // already made the component live.
        if (raw->enabled_ && obj.activeInHierarchy_ && !raw->live_) setLiveComponent(*raw, true);
    }
    return raw;
}

// The slot remembers the component's index in this list, which lets remove work without a search;
// -1 means not listed.
void Engine::HookList::add(Component* c, int& slot) {
    slot = static_cast<int>(items.size());
    items.push_back(c);
}

void Engine::HookList::remove(int& slot) {
    if (slot < 0) return;
    // A hole instead of an erase: a walk may be under way, and shifting entries would make it skip
    // one.
    items[static_cast<size_t>(slot)] = nullptr;
    slot = -1;
    holes = true;
}

// Closes the holes and keeps the order: A, null, B becomes A, B, and B's slot goes from 2 to 1.
// Must not run during a walk of the same list. The member pointer says which of a component's
// slots belongs to it.
void Engine::HookList::compact(int Component::*slot) {
    if (!holes) return;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        items[w] = items[r];
        items[w]->*slot = static_cast<int>(w);
        ++w;
    }
    items.resize(w);
    holes = false;
}

void Engine::setLiveComponent(Component& c, bool live) {
    // Makes repeated calls harmless, so onEnable and onDisable strictly alternate.
    if (c.live_ == live) return;
    const uint32_t hooks = c.type_->hooks;
    if (live) {
        c.live_ = true;
        if (hooks & HookUpdate) updates_.add(&c, c.updateSlot_);
        if (hooks & HookLateUpdate) lates_.add(&c, c.lateSlot_);
        if (hooks & HookGUI) guis_.add(&c, c.guiSlot_);
        // Start runs once in a component's life. The queued flag stops a component switched off
        // and on again before its start from entering the queue twice.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.emplace_back(&c);
        }
        c.onEnable();
    } else {
        // Removing from a list the component is not in does nothing, so neither its hook mask nor
        // an earlier removal by destroy matters here.
        updates_.remove(c.updateSlot_);
        lates_.remove(c.lateSlot_);
        guis_.remove(c.guiSlot_);
        c.live_ = false;
        c.onDisable();
    }
}

// Settles the flags of the whole subtree before any hook runs and collects only the objects whose
// state really flipped. If a child is switched off itself, turning its parent off changes the
// parent alone.
void Engine::updateHierarchyActive(GameObject& obj, bool parentActive, std::vector<GameObject*>& changed) {
    const bool now = obj.activeSelf_ && parentActive;
    if (now != obj.activeInHierarchy_) {
        obj.activeInHierarchy_ = now;
        changed.push_back(&obj);
    }
    for (Transform* c : obj.transform_.children_) updateHierarchyActive(c->gameObject(), now, changed);
}

void Engine::activationChanged(GameObject& obj) {
    makeCurrent();
    // A staged object just keeps its activeSelf_; registerLive works out the effective state
    // later.
    if (!obj.live_) return;
    GameObject* parent = obj.parentObject();
    std::vector<GameObject*> changed;
    updateHierarchyActive(obj, !parent || parent->activeInHierarchy_, changed);
    std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
    for (auto& r : refs) {
        GameObject* o = r.get();
        if (!o) continue;
        // The size is read on each pass, so components added by a hook are visited too. The active
        // flag is also read afresh, since a hook may flip it midway.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (o->activeInHierarchy_) {
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->awake();
                }
                if (c->enabled_ && o->activeInHierarchy_) setLiveComponent(*c, true);
            } else {
                setLiveComponent(*c, false);
                // Deactivating the object ends the component's routines; merely disabling the
                // component, in componentEnabledChanged, leaves them running.
                scheduler_.stopAll(c);
            }
        }
    }
}

void Engine::callAwakeAndEnable(GameObject& root) {
    makeCurrent();
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        auto& kids = o->transform_.children_;
        // Pushed in reverse so the first child is popped first: a root with children A, B wakes as
        // root, A, B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    std::vector<Ref<GameObject>> refs(order.begin(), order.end());
    for (auto& r : refs) {
        GameObject* o = r.get();
        if (!o || !o->activeInHierarchy_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // An awake or onEnable has deactivated the object; its remaining components wait for
            // activationChanged.
            if (!o->activeInHierarchy_) break;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
            }
            // Each component is woken and enabled before the next one is woken, so an awake can't
            // count on later siblings being ready.
            if (c->enabled_ && o->activeInHierarchy_) setLiveComponent(*c, true);
        }
    }
}

void Engine::componentEnabledChanged(Component& c) {
    makeCurrent();
    GameObject& o = *c.object_;
    if (!o.live_ || !o.activeInHierarchy_) return;
    if (c.enabled_) {
        // An earlier sibling's awake may enable this component before its own turn. It is woken
        // here, and the flag makes the pass in progress skip the second awake.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        setLiveComponent(c, true);
    } else {
        setLiveComponent(c, false);
    }
}

void Engine::destroy(GameObject* obj, float delay) {
    makeCurrent();
    if (!obj || obj->template_) return;
    // A delayed destroy marks nothing: the object runs on until its time comes, and further
    // requests may queue up. Their Refs are empty once the first has removed it.
    if (delay <= 0.0f) {
        if (obj->destroyPending_) return;
        // Marked now, removed at the end of the frame; it stops starting and updating at once.
        for (GameObject* o : subtree(*obj)) {
            o->destroyPending_ = true;
            for (auto& c : o->components_) {
                // Only the list entries go. live_ stays set, so destroyNow still delivers
                // onDisable.
                updates_.remove(c->updateSlot_);
                lates_.remove(c->lateSlot_);
            }
        }
    }
    // The due time is on the scaled clock, so a delay stands still while timeScale is 0.
    pendingDestroy_.push_back(PendingDestroy{time_.time + delay, obj, nullptr});
}

void Engine::destroy(Component* c) {
    makeCurrent();
    if (!c) return;
    // Unlike an object, the component isn't marked or unlisted, so it can still be updated this
    // frame.
    pendingDestroy_.push_back(PendingDestroy{time_.time, nullptr, c});
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Starts from the root of the tree, because a child can't outlive its parents: passing a child
    // keeps its whole tree.
    for (GameObject* o : subtree(obj->transform_.root()->gameObject())) o->scene_ = detail::kPersistentScene;
}

void Engine::destroyComponentNow(Component& c) {
    GameObject& o = *c.object_;
    setLiveComponent(c, false);
    if (c.awoken_) c.onDestroy();
    scheduler_.stopAll(&c);
    // Looked up after the hooks, which may have changed the component list. The erase frees c, so
    // nothing may touch it afterwards.
    auto it =
        std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != o.components_.end()) o.components_.erase(it);
}

void Engine::destroyNow(GameObject& root) {
    const std::vector<GameObject*> all = subtree(root);
    std::vector<Ref<GameObject>> refs(all.begin(), all.end());
    // Every component in the tree gets its onDisable before the first onDestroy, while the tree is
    // still whole.
    for (auto& r : refs)
        if (GameObject* o = r.get())
            for (size_t i = 0; i < o->components_.size(); ++i) setLiveComponent(*o->components_[i], false);
    for (auto& r : refs)
        if (GameObject* o = r.get())
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->awoken_) {
                    // Cleared before the call, so a nested teardown of the same object can't run
                    // onDestroy twice.
                    c->awoken_ = false;
                    c->onDestroy();
                }
                scheduler_.stopAll(c);
            }
    if (!refs.front().get()) return;  // an onDestroy destroyed it already
    if (Transform* p = root.transform_.parent_) std::erase(p->children_, &root.transform_);
    root.transform_.parent_ = nullptr;
    root.transform_.invalidate();
    // Backwards through a parents-first list, so children are freed before their parents.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        GameObject* o = it->get();
        if (!o) continue;
        if (o->live_) {
            auto pos = std::find(objectList_.begin(), objectList_.end(), o);
            if (pos != objectList_.end()) {
                *pos = nullptr;
                // The entry was nulled, not erased, to keep other positions in objectList_ steady;
                // processPendingDestroys closes the gaps in one go.
                objectListHoles_ = true;
            }
        }
        o->transform_.children_.clear();
        const int idx = o->listIndex_;
        std::swap(owned_[static_cast<size_t>(idx)], owned_.back());
        owned_[static_cast<size_t>(idx)]->listIndex_ = idx;
        owned_.pop_back();
    }
}

void Engine::processPendingDestroys() {
    // An onDestroy may queue more destroys, which are handled in the same frame for up to eight
    // rounds. Beyond that they wait for the next frame, so a chain that keeps feeding itself can't
    // hang the loop.
    for (int round = 0; round < 8 && !pendingDestroy_.empty(); ++round) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroy_) (p.due <= time_.time + kTimeSlack ? due : later).push_back(p);
        // Replaced before any hook runs, so new requests land in the fresh list and not in one
        // being walked.
        pendingDestroy_ = std::move(later);
        if (due.empty()) break;
        for (auto& p : due) {
            if (GameObject* o = p.obj.get())
                destroyNow(*o);
            else if (Component* c = p.comp.get())
                destroyComponentNow(*c);
        }
    }
    if (objectListHoles_) {
        std::erase(objectList_, nullptr);
        objectListHoles_ = false;
    }
}

// First half of a copy: builds staged objects and default-made components and records source to
// copy in map. Component fields are still unset on return; instantiate fills them in.
GameObject* Engine::cloneTree(const GameObject& src, Transform* parent,
                              std::unordered_map<Object*, Object*>& map) {
    GameObject* o = newObject(src.name_, false);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    o->activeSelf_ = src.activeSelf_;
    o->transform_.pos_ = src.transform_.pos_;
    o->transform_.rot_ = src.transform_.rot_;
    o->transform_.scale_ = src.transform_.scale_;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    o->transform_.invalidate();
    map[const_cast<GameObject*>(&src)] = o;
    for (auto& sc : src.components_) {
        std::unique_ptr<Component> c = sc->type_->create();
        c->object_ = o;
        c->type_ = sc->type_;
        c->enabled_ = sc->enabled_;
        map[sc.get()] = c.get();
        o->components_.push_back(std::move(c));
    }
    for (Transform* t : src.transform_.children_) cloneTree(t->gameObject(), &o->transform_, map);
    return o;
}

GameObject* Engine::instantiate(const GameObject& source) {
    makeCurrent();
    return instantiate(source, source.transform_.position(), source.transform_.rotation());
}

GameObject* Engine::instantiate(const GameObject& source, const vec3& position, const quat& rotation) {
    makeCurrent();
    std::unordered_map<Object*, Object*> map;
    GameObject* root = cloneTree(source, nullptr, map);
    struct Remap : RefRemap {
        std::unordered_map<Object*, Object*>* m;
        // A pointer into the copied tree becomes its counterpart; one to anything outside is kept,
        // so the copy shares that target with the source.
        Object* map(Object* o) const override {
            auto it = m->find(o);
            return it == m->end() ? o : it->second;
        }
    } remap;
    remap.m = &map;
    // Field values after the whole tree exists, so internal references find their copies.
    for (auto& [from, to] : map) {
        auto* sc = dynamic_cast<Component*>(from);
        // The map holds game objects too; cloneTree has already copied their values.
        if (!sc) continue;
        auto* dc = static_cast<Component*>(to);
        const TypeInfo& t = *sc->type_;
        for (auto& f : t.fields) f.copy(t.self(sc), t.self(dc), remap);
    }
    // The copy has no parent, so its local pose is its world pose.
    root->transform_.pos_ = position;
    root->transform_.rot_ = glm::normalize(rotation);
    root->transform_.invalidate();
    // Parents come first, so registerLive resolves the active flags top-down.
    for (GameObject* o : subtree(*root)) registerLive(*o, scene_.handle);
    // Last, so awake sees final field values and pose. A destroy from inside a hook is only
    // queued, so root can still be returned.
    callAwakeAndEnable(*root);
    return root;
}

// ---- finding --------------------------------------------------------------------------------

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    // Objects marked for destruction are left out although they stay listed until the end of the
    // frame.
    std::vector<GameObject*> out;
    for (GameObject* o : objectList_)
        if (o && o->activeInHierarchy_ && !o->destroyPending_ && o->tag_ == tag) out.push_back(o);
    return out;
}

GameObject* Engine::findByPath(std::string_view path) const {
    // "Canvas/A/B" splits into root "Canvas" and rest "A/B"; without a slash the whole path is the
    // root name.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (GameObject* o : objectList_) {
        if (!o || o->transform_.parent_ || o->name_ != rootName) continue;
        if (rest.empty()) return o;
        // Several roots may share a name, so a miss below one moves on to the next.
        if (GameObject* c = o->findChild(rest)) return c;
    }
    return nullptr;
}

std::string Engine::pathOf(const GameObject& obj) const {
    // Built from the object upwards: C under B under A gives "A/B/C", the form findByPath takes.
    std::string p = obj.name_;
    for (const GameObject* o = obj.parentObject(); o; o = o->parentObject()) p = o->name_ + "/" + p;
    return p;
}

// ---- the frame ------------------------------------------------------------------------------

void Engine::runStarts() {
    // The size is read again each time, so components made live by a start are started in this
    // same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        // Cleared even when the start is skipped below, so a component that is disabled now is
        // queued again when next enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->live_ || c->object_->destroyPending_) continue;
        c->started_ = true;
        c->start();
    }
    pendingStart_.clear();
}

void Engine::runList(HookList& list, int Component::*slot, void (Component::*hook)()) {
    // Components that join during the walk wait for the next frame (and their start).
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        // Null is a component removed during the walk; one not yet started gets no update before
        // its start.
        if (c && c->started_) (c->*hook)();
    }
    list.compact(slot);
}

void Engine::frame(double delta) {
    makeCurrent();
    inFrame_ = true;
    TimeState& t = time_;
    t.unscaledDeltaTime = static_cast<float>(delta);
    t.deltaTime = static_cast<float>(delta * t.timeScale);
    t.time += t.deltaTime;
    t.unscaledTime += delta;
    t.timeSinceLevelLoad += t.deltaTime;
    ++t.frameCount;
    // Set before anything else runs, so routines begun anywhere in this frame count from its time.
    scheduler_.setClock(t.time, t.frameCount);

    processSceneChange();

    input_.beginFrame();
    forEachSystem([&](Subsystem& s) { s.beginFrame(*this); });

    if (t.timeScale > 0) {
        t.fixedAccumulator += t.deltaTime;
        // With frames of 1/60 s the first adds 0.0167 and makes no step; each of the next five
        // makes one, the sixth only because the slack accepts a sum a hair under 0.02. That is
        // five steps in 0.1 s. A long frame makes several.
        while (t.fixedAccumulator >= t.fixedDeltaTime - kTimeSlack) {
            t.fixedAccumulator -= t.fixedDeltaTime;
            forEachSystem([&](Subsystem& s) { s.fixedStep(*this, t.fixedDeltaTime); });
        }
    }

    // Ahead of the updates, so a component gets its first update in the frame it starts.
    runStarts();
    runList(updates_, &Component::updateSlot_, &Component::update);
    scheduler_.runDue();
    forEachSystem([&](Subsystem& s) { s.lateFrame(*this, t.deltaTime); });
    runList(lates_, &Component::lateSlot_, &Component::lateUpdate);
    processPendingDestroys();
    if (renderHook_) renderHook_();
    settings_->saveIfDirty();
    inFrame_ = false;
}

void Engine::runSeconds(double seconds) {
    // The slack keeps one second at 1/60 s to 60 frames when rounding leaves the sum slightly
    // short. The headless step must be above zero, or the loop never ends.
    const double end = time_.unscaledTime + seconds - kTimeSlack;
    while (time_.unscaledTime < end) step();
}

void Engine::guiPass() {
    makeCurrent();
    // As in runList, components that join during the pass wait for the next one, and holes are
    // closed only after the walk.
    const size_t n = guis_.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = guis_.items[i];
        if (c && c->started_) c->onGUI();
    }
    guis_.compact(&Component::guiSlot_);
}

}  // namespace eng
