#pragma once
// Base of every scene component. The engine calls the hooks; a component overrides only what
// it needs (a component joins the update list only when it overrides update()).
//
//   awake()      once, when its object is first active in the hierarchy (also when disabled)
//   onEnable()   each time it becomes enabled and active
//   start()      once, before its first update, once it is enabled and active
//   update()     every frame; lateUpdate() after the late systems
//   onDisable()  each time it stops being enabled and active; its object's routines stop
//   onDestroy()  when destroyed, if it was awoken
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Value.h"

namespace phys {
class Collider;
struct Collision;
}  // namespace phys

namespace eng {

class GameObject;
class Transform;
class Engine;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    const TypeInfo& typeInfo() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return live_; }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(phys::Collider& /*other*/) {}
    virtual void onTriggerExit(phys::Collider& /*other*/) {}
    virtual void onCollisionEnter(const phys::Collision& /*collision*/) {}
    virtual void onGUI() {}
    virtual void onAnimatorIK(int /*layer*/) {}

    // Routines owned by this component.
    RoutineId startRoutine(Routine r);
    // Starts the routine operation of that name (bound with Binder::method) with one argument.
    RoutineId startRoutine(std::string_view name, const Value& arg = {});
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed call of one of this component's operations by name, in scaled seconds. It still
    // runs after the object has been switched off; it is dropped when the component is destroyed.
    void invoke(std::string_view method, float seconds);
    bool isInvoking(std::string_view method) const;
    void cancelInvoke(std::string_view method);
    void cancelInvoke();

    template <class T>
    T* getComponent() const;

    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneBuilder;
    friend class Scheduler;
    std::vector<RoutineId> routines_;  // the running routines it owns
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // onEnable has run and onDisable has not
    bool startQueued_ = false;
    int updateSlot_ = -1;
    int lateSlot_ = -1;
    int guiSlot_ = -1;
};

}  // namespace eng
