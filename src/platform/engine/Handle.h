#pragma once
// The one handle shape of the platform: an index into a slot table plus the generation the slot
// had when the handle was issued. A zero generation is never issued, so a default handle is null.
// When a slot is freed its generation moves on, so a handle kept past its target's end never
// reaches whatever reuses the slot. `Tag` keeps handles of different kinds apart.
//
// SlotTable is the storage that issues them: index 0 stays unused (a null handle names no slot),
// freed slots are reused last-freed first, and iteration visits live slots in index order.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace eng {

template <class Tag>
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool valid() const { return generation != 0; }
    explicit operator bool() const { return valid(); }
    bool operator==(const Handle&) const = default;
};

// The generation a slot takes when it is freed: one up, skipping zero on wrap.
constexpr uint32_t nextGeneration(uint32_t generation) {
    return generation == UINT32_MAX ? 1u : generation + 1u;
}

template <class Tag, class T>
class SlotTable {
public:
    using Id = Handle<Tag>;

    SlotTable() : slots_(1) {}

    Id add(T value) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& s = slots_[index];
        s.value = std::move(value);
        s.used = true;
        ++live_;
        return Id{index, s.generation};
    }

    // False (nothing changes) when `id` is null or stale.
    bool remove(Id id) {
        Slot* s = slot(id);
        if (!s) return false;
        s->value = T{};
        s->used = false;
        s->generation = nextGeneration(s->generation);
        free_.push_back(id.index);
        --live_;
        return true;
    }

    T* get(Id id) {
        Slot* s = slot(id);
        return s ? &s->value : nullptr;
    }
    const T* get(Id id) const {
        const Slot* s = const_cast<SlotTable*>(this)->slot(id);
        return s ? &s->value : nullptr;
    }
    bool contains(Id id) const { return get(id) != nullptr; }
    size_t size() const { return live_; }

    // Slot-level access for loops over every live entry (index 1 up to `endIndex()`).
    uint32_t endIndex() const { return static_cast<uint32_t>(slots_.size()); }
    bool used(uint32_t index) const { return slots_[index].used; }
    T& at(uint32_t index) { return slots_[index].value; }
    const T& at(uint32_t index) const { return slots_[index].value; }
    Id idAt(uint32_t index) const { return Id{index, slots_[index].generation}; }

    template <class F>
    void forEach(F&& f) {
        for (uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].used) f(Id{i, slots_[i].generation}, slots_[i].value);
    }
    template <class F>
    void forEach(F&& f) const {
        for (uint32_t i = 1; i < slots_.size(); ++i)
            if (slots_[i].used) f(Id{i, slots_[i].generation}, slots_[i].value);
    }

    void reserve(size_t n) { slots_.reserve(n + 1); }

private:
    struct Slot {
        T value{};
        uint32_t generation = 1;
        bool used = false;
    };
    Slot* slot(Id id) {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        Slot& s = slots_[id.index];
        return s.used && s.generation == id.generation ? &s : nullptr;
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace eng
