#pragma once
// Readable type names for error messages ("Health", "IAnalytics*"), demangled once per call site.

#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine::ecs::detail {

std::string Demangle(const char* mangled);

template <class T>
std::string TypeName() {
    // typeid drops pointers' meaning only for the pointee; wrap so "T*" keeps its star.
    if constexpr (std::is_pointer_v<T>) {
        return TypeName<std::remove_pointer_t<T>>() + "*";
    } else {
        return Demangle(typeid(T).name());
    }
}

}  // namespace engine::ecs::detail
