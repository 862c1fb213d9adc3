#include "platform/engine/Object.h"

#include <cassert>
#include <vector>

namespace eng {

namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 1;
};
// Process-wide and never shrunk, so a Ref made by one engine instance stays safe to read after
// another one has taken its place (tests make many). Main thread only.
struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is the empty handle
    std::vector<uint32_t> freeList;
};
SlotTable& table() {
    static SlotTable* t = new SlotTable;  // never destroyed: objects may outlive static teardown
    return *t;
}
}  // namespace

Object::Object() {
    SlotTable& t = table();
    if (!t.freeList.empty()) {
        slot_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[slot_];
    s.ptr = this;
    gen_ = s.gen;
}

Object::~Object() {
    SlotTable& t = table();
    Slot& s = t.slots[slot_];
    assert(s.ptr == this);
    s.ptr = nullptr;
    if (++s.gen == 0) s.gen = 1;
    t.freeList.push_back(slot_);
}

Object* Object::resolve(uint32_t slot, uint32_t gen) {
    const SlotTable& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.gen == gen ? s.ptr : nullptr;
}

}  // namespace eng
