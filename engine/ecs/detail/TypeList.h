#pragma once

#include <type_traits>

namespace engine::ecs::detail {

template <class... T>
struct TypeList {
    template <class U>
    static constexpr bool Contains = (std::is_same_v<U, T> || ...);

    // Calls f.template operator()<T>() for each type, in order.
    template <class F>
    static void ForEach(F&& f) {
        (f.template operator()<T>(), ...);
    }
};

}  // namespace engine::ecs::detail
