#pragma once
// Base of everything a Ref can point at, and the generation-checked handle itself.
// A Ref never keeps its target alive and never dangles: once the target is destroyed the
// slot's generation moves on and every Ref to it reads as empty.
#include <cstdint>
#include <cstddef>
#include <type_traits>

#include "platform/engine/Handle.h"

namespace eng {

struct ObjectTag;
using ObjectId = Handle<ObjectTag>;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    uint32_t slotIndex() const { return id_.index; }
    uint32_t slotGeneration() const { return id_.generation; }

    // Looks a handle up; nullptr when it is null or its object is gone.
    static Object* resolve(ObjectId id);
    static Object* resolve(uint32_t slot, uint32_t gen) { return resolve(ObjectId{slot, gen}); }

private:
    ObjectId id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, like a pointer
        if (p) id_ = static_cast<const Object*>(p)->id();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (!id_) return nullptr;
        // The slot was filled from a T, and a matching generation means the same object.
        return static_cast<T*>(Object::resolve(id_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() { id_ = {}; }

    // Same target (two empty refs are equal, a destroyed target equals empty).
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    ObjectId id() const { return id_; }
    uint32_t slot() const { return id_.index; }
    uint32_t generation() const { return id_.generation; }

private:
    ObjectId id_;
};

}  // namespace eng
