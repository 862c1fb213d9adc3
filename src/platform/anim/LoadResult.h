#pragma once
// What a description loader hands back: the shared, immutable description, or one error line.
#include <memory>
#include <string>

namespace anim {

template <class T>
struct LoadResult {
    std::shared_ptr<const T> value;
    // One line naming the file, the place in it and the fault; empty on success.
    std::string error;

    explicit operator bool() const { return value != nullptr; }
};

}  // namespace anim
