#pragma once

#include <string>
#include <typeindex>

namespace engine::ecs {

// An object registered for injection, with its type erased. `throwAs` throws the object's pointer
// under its registered static type: catching it as `F*` is how the injector asks "is this object
// assignable to a field of type F*?" (the language's handler matching performs derived-to-base
// conversions, which nothing else can do for a type known only at run time). Init-time only.
struct InjectedObject {
    std::type_index runtimeType;  // key: a later object of the same run-time type replaces this one
    std::type_index staticType;   // type `object` points to
    void* object;
    void (*throwAs)(void* object);
    std::string typeName;
};

}  // namespace engine::ecs
