#pragma once
// Dense per-process indices for types, one counter per family (components, filters), so a world
// can find a type's pool or filter by vector index instead of hashing a type_info.

#include <type_traits>

namespace engine::ecs::detail {

struct ComponentFamily {};
struct FilterFamily {};

// Returns the next free index of the family; not thread-safe (the framework runs on one thread).
template <class Family>
int NextTypeIndex() {
    static int next = 0;
    return next++;
}

template <class Family, class T>
int TypeIndex() {
    static const int index = NextTypeIndex<Family>();
    return index;
}

template <class T>
int ComponentIndex() {
    return TypeIndex<ComponentFamily, std::remove_cvref_t<T>>();
}

template <class T>
int FilterIndex() {
    return TypeIndex<FilterFamily, T>();
}

}  // namespace engine::ecs::detail
