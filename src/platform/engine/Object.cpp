#include "platform/engine/Object.h"

#include <cassert>

namespace eng {

namespace {
using ObjectTable = SlotTable<ObjectTag, Object*>;
// Process-wide and never shrunk, so a Ref made by one engine instance stays safe to read after
// another one has taken its place (tests make many). Main thread only.
ObjectTable& table() {
    static ObjectTable* t = new ObjectTable;  // never destroyed: objects may outlive static teardown
    return *t;
}
}  // namespace

Object::Object() : id_(table().add(this)) {}

Object::~Object() {
    [[maybe_unused]] const bool removed = table().remove(id_);
    assert(removed);
}

Object* Object::resolve(ObjectId id) {
    Object* const* p = table().get(id);
    return p ? *p : nullptr;
}

}  // namespace eng
