/*
 * Turns a mangled type name into readable text, or returns it unchanged when demangling fails.
 */
#include "engine/ecs/detail/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine::ecs::detail {

std::string Demangle(const char* mangled) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace engine::ecs::detail
