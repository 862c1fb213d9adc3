#pragma once
// Base of everything a Ref can point at, and the generation-checked handle itself.
// A Ref never keeps its target alive and never dangles: once the target is destroyed the
// slot's generation moves on and every Ref to it reads as empty.
#include <cstdint>
#include <cstddef>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slotIndex() const { return slot_; }
    uint32_t slotGeneration() const { return gen_; }

    // Looks a slot up; nullptr when the generation no longer matches.
    static Object* resolve(uint32_t slot, uint32_t gen);

private:
    uint32_t slot_;
    uint32_t gen_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit on purpose, like a pointer
        if (p) {
            const Object* o = p;
            slot_ = o->slotIndex();
            gen_ = o->slotGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (!slot_) return nullptr;
        // The slot was filled from a T, and a matching generation means the same object.
        return static_cast<T*>(Object::resolve(slot_, gen_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() { slot_ = gen_ = 0; }

    // Same target (two empty refs are equal, a destroyed target equals empty).
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return gen_; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace eng
