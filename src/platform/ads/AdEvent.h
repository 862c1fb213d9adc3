#pragma once
// A subscribable callback list. Subscribers run in subscription order. A handler may subscribe
// or unsubscribe while the event is being raised: a new subscriber first runs on the next raise,
// and one removed during a raise is not called after its removal.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ads {

template <typename... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for unsubscribe; ids start at 1, so 0 can mean "none" to a caller.
    int subscribe(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->id = nextId_++;
        slot->handler = std::move(handler);
        slots_.push_back(slot);
        return slot->id;
    }

    void unsubscribe(int id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                slots_.erase(it);
                return;
            }
        }
    }

    int subscriberCount() const { return static_cast<int>(slots_.size()); }

    void raise(Args... args) const {
        // Walk a copy so that handlers can change the list under us.
        std::vector<std::shared_ptr<Slot>> current = slots_;
        for (auto& slot : current)
            if (slot->live && slot->handler) slot->handler(args...);
    }

private:
    struct Slot {
        int id = 0;
        bool live = true;
        Handler handler;
    };
    std::vector<std::shared_ptr<Slot>> slots_;
    int nextId_ = 1;
};

}  // namespace ads
