// Service<T>: the process-wide single-instance registry through which the few long-lived objects
// (the save state, the advert and analytics services) find each other across scene loads.
//
// Design decisions:
// - One independent slot per T, a static member of the class template, so every translation unit
//   and library of the process sees the same slot. The slot lives until the process ends or a test
//   calls Reset().
// - Ownership: the registry holds a std::shared_ptr<T> and so keeps the instance alive for the
//   process. An object owned elsewhere for the whole process (a behaviour on an object that
//   survives scene loads) is registered without taking ownership through the aliasing
//   constructor: Set(std::shared_ptr<T>(std::shared_ptr<void>(), &behaviour)).
// - Main thread only, like every caller; no locking.
#pragma once

#include <memory>
#include <type_traits>

namespace Vortell {

template <class T>
class Service {
public:
    // The registered instance, or nullptr when none is. With createIfNotExists a default-constructed
    // instance is registered on demand (only for default-constructible T; otherwise the flag is
    // ignored). The game always passes false.
    static T* Get(bool createIfNotExists = false) {
        if (!_instance && createIfNotExists) {
            if constexpr (std::is_default_constructible_v<T>) _instance = std::make_shared<T>();
        }
        return _instance.get();
    }

    // Registers the instance, replacing (and releasing) any earlier one. nullptr unregisters.
    static void Set(std::shared_ptr<T> instance) { _instance = std::move(instance); }

    static bool IsRegistered() { return _instance != nullptr; }

    // Drops the registered instance; for tests that need a clean process state.
    static void Reset() { _instance.reset(); }

private:
    static inline std::shared_ptr<T> _instance;
};

}  // namespace Vortell
